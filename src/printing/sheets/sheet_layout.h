#pragma once

#include <QRect>

#include "printing/print_settings.h"

namespace kuralim::printing {

/// In the printer's pixels.
struct SheetMeasures {
    /// The part of the paper that can be printed on.
    QSize paper;
    /// The heights of a line of 10, 14 and 20 points.
    int smallLine = 0;
    int labelLine = 0;
    int headingLine = 0;
};

/// Where the page images lie on a sheet. The slots run down the left column, then down the right one.
class SheetGrid {
public:
    SheetGrid(const PrintSettings& settings, const SheetMeasures& measures);

    QSize ImageSize() const { return m_image; }
    QRect Slot(int index) const;
    /// The room below each image.
    int CaptionBand() const { return m_captionBand; }

private:
    QSize ComputeImageSize(QSize fullPage) const;
    /// Between the heading and the bottom margin.
    int BodyHeight() const { return m_paper.height() - m_top - m_bottom; }
    int RowHeight() const;
    bool IsLandscape() const { return m_paper.width() > m_paper.height(); }

    QSize m_paper;
    int m_columns;
    int m_rows;
    int m_top = 0;
    int m_bottom = 0;
    int m_captionBand;
    QSize m_image;
};

}  // namespace kuralim::printing
