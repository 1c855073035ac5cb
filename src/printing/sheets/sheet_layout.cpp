#include "printing/sheets/sheet_layout.h"

#include "desktop/devices/sheet_grid.h"

namespace kuralim::printing {
namespace {

/// Both side margins together.
constexpr int kMargin = 12;

}  // namespace

SheetGrid::SheetGrid(const PrintSettings& settings, const SheetMeasures& measures)
    : m_captionBand((settings.StartsSheetPerNote() ? 2 : 3) * measures.smallLine) {
    const bool bands = settings.paperLargeEnough;
    const int captions = 2 * measures.smallLine + measures.headingLine + measures.labelLine + kMargin;
    m_slots = desktop::LayOutSheet({
        .layout = settings.layout,
        .paper = measures.paper,
        .fullPage = desktop::FullPageImage(measures.paper, bands ? captions : 0, kMargin),
        .top = bands ? (settings.StartsSheetPerNote() ? 6 : 4) * measures.smallLine : 0,
        .gap = m_captionBand,
        .bottom = bands ? 3 * measures.smallLine : 0,
    });
}

}  // namespace kuralim::printing
