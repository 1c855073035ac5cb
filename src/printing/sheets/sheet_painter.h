#pragma once

#include <QFont>

#include "devices/sheet_measures.h"
#include "printing/sheets/captions.h"
#include "printing/sheets/sheet_layout.h"

class QImage;
class QPainter;
class QPaintDevice;

namespace kuralim::printing {

/// Puts images, captions and headings on the sheets of one run.
class SheetPainter {
public:
    /// `paper` has its final size and orientation.
    SheetPainter(const QPaintDevice& paper, const PrintSettings& settings);

    /// The scale at which to render a page for a slot.
    double PageScale() const;

    /// False where the job's writer lacks the memory for the image, before or as it takes it in.
    bool DrawImage(QPainter& painter, int slot, const QImage& image) const;
    void DrawCaption(QPainter& painter, int slot, const PageCaption& caption) const;
    void DrawHeading(QPainter& painter, const SheetHeading& heading) const;

private:
    /// The largest font in which a number with a usual title fits below an image.
    QFont FittedFont() const;

    bool m_drawsFrames;
    desktop::SheetFonts m_fonts;
    SheetGrid m_grid;
    QFont m_captionFont;
};

}  // namespace kuralim::printing
