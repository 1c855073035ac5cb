#pragma once

#include <QLine>

#include "paint/paint_settings.h"
#include "paint/raster/area.h"

// Lines and outlines as exact pixels. Each function gives a rectangle that holds all it drew.
namespace kuralim::paint {

struct Pen {
    pictures::Color color = pictures::kBlack;
    /// Counts as at least 1. With an even width the extra pixel lies left of and above the line.
    int width = 1;
};

/// A line of width 1 leaves out its last pixel, a wider one has round ends, and one without length draws nothing.
QRect DrawLine(QImage& image, QLine line, Pen pen);

/// What a square of `side` pixels covers while its top-left corner moves along `path`.
QRect SweepSquare(QImage& image, QLine path, int side, pictures::Color color);

/// Outlines that stay inside `box`, unless that is smaller than the pen.
QRect DrawRectangle(QImage& image, const QRect& box, Pen pen);
QRect DrawEllipse(QImage& image, const QRect& box, Pen pen);

/// The end of an arrow's barb: `length` back from the shaft's tip, turned by `degrees`.
QPoint PointAtAngle(QLine shaft, int degrees, int length);

QRect DrawArrow(QImage& image, QLine shaft, const ArrowStyle& style, pictures::Color color);

/// Marks of one side lie to the right of the direction of drawing.
QRect DrawNumberLine(QImage& image, QLine line, const ScaleMarkStyle& style, pictures::Color color);

}  // namespace kuralim::paint
