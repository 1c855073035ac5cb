#pragma once

#include <functional>

#include "editor/core/page_layers/page_objects.h"
#include "page/picture_frame.h"
#include "page/scaling.h"

namespace kuralim::editor {

struct PaintOptions {
    /// The painter's pixels to a page pixel.
    double scale = 1.0;
    /// Rows that lie wholly outside it are skipped.
    QRect area{0, 0, kPageWidth, kPageHeight};
    QColor linkColour;
    bool enterMarks = false;
    /// As DeskSettings reads it.
    DeskSettings::Drawing drawing;
    /// EditorReading in read mode.
    page::PageUse use = page::PageUse::Writing;
    /// Offered each picture with its place in page pixels and whether it is a link; true when it takes the drawing
    /// over.
    std::function<bool(const Path&, const QRect&, bool)> animate{};
    /// Told each video with its place in page pixels. Without it the stopped player is painted.
    std::function<void(const Path&, const QRect&)> placeVideo{};
};

/// Draws the characters and objects of the rows on the page, over whatever the painter's device shows.
void PaintPageText(QPainter& painter, const TextGrid& grid, const PageObjects& objects, const PaintOptions& options);

/// The frame of a picture at `place`, in page pixels, as the editor draws it in the link colour.
void DrawPictureFrame(QPainter& painter, const QRect& place, bool isLink, const PaintOptions& options);

/// Covers the page with its drawing.
void PaintDrawing(QPainter& painter, const QImage& drawing, double scale);

}  // namespace kuralim::editor
