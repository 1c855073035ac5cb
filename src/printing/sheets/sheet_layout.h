#pragma once

#include <QRect>
#include <vector>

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

    QSize ImageSize() const { return m_slots.front().size(); }
    /// `index` is below the pages per sheet.
    QRect Slot(int index) const { return m_slots.at(index); }
    /// The room below each image.
    int CaptionBand() const { return m_captionBand; }

private:
    int m_captionBand;
    std::vector<QRect> m_slots;
};

}  // namespace kuralim::printing
