#include "printing/sheets/sheet_layout.h"

#include "devices/sheet_grid.h"

namespace kuralim::printing {

SheetGrid::SheetGrid(const PrintSettings& settings, const desktop::SheetMeasures& measures) {
    const bool bands = settings.sheet.paperLargeEnough;
    // Sheets that notes share have two caption lines below each image.
    const desktop::SheetBands room = desktop::BandsOf(measures, !settings.StartsSheetPerNote(), bands);
    m_captionBand = room.gap;
    m_slots = desktop::LayOutSheet({
        .layout = settings.sheet.layout,
        .paper = measures.paper,
        .fullPage = desktop::FullPageImage(measures, bands, desktop::kSheetMargin),
        .top = room.top,
        .gap = room.gap,
        .bottom = room.bottom,
    });
}

}  // namespace kuralim::printing
