#pragma once

#include <QRect>
#include <vector>

#include "devices/sheet_measures.h"
#include "printing/print_settings.h"

namespace kuralim::printing {

/// Where the page images lie on a sheet. The slots run down the left column, then down the right one.
class SheetGrid {
public:
    SheetGrid(const PrintSettings& settings, const desktop::SheetMeasures& measures);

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
