#include "viewer/print/sheet_layout.h"

#include "devices/sheet_grid.h"

namespace kuralim::viewer {
namespace {

/// A lone page is this much narrower than the height left for it gives.
constexpr int kPageMargin = 2;

desktop::SheetBands BandsOf(const PrintSettings& settings, const desktop::SheetMeasures& measures) {
    return desktop::BandsOf(measures, settings.range == PrintRange::CurrentPage, settings.sheet.paperLargeEnough);
}

}  // namespace

std::vector<QRect> LayOutCells(const PrintSettings& settings, const desktop::SheetMeasures& measures) {
    const bool information = settings.sheet.paperLargeEnough;
    const desktop::SheetBands bands = BandsOf(settings, measures);
    // A lone page stands below the information lines, and its number below it on the paper's own margin.
    const bool alone = settings.sheet.PagesPerSheet() == 1;
    return desktop::LayOutSheet({
        .layout = settings.sheet.layout,
        .paper = measures.paper,
        .fullPage = desktop::FullPageImage(measures, information, kPageMargin),
        .top = alone ? (information ? desktop::HeadingHeight(measures) : 0) : bands.top,
        .gap = bands.gap,
        .bottom = alone ? 0 : bands.bottom,
        // Four pages read across, eight down one column and then the other.
        .acrossRows = settings.sheet.layout == desktop::SheetLayout::FourLandscape,
        .alone = desktop::SheetGridSpec::Alone::OnPaper,
        .several = desktop::SheetGridSpec::Several::Cells,
    });
}

QRect PageNumberBand(const PrintSettings& settings, const desktop::SheetMeasures& measures, const QRect& cell) {
    const int height = settings.sheet.PagesPerSheet() == 1 ? measures.boldLine : BandsOf(settings, measures).gap;
    return {cell.bottomLeft() + QPoint(0, 1), QSize(cell.width(), height)};
}

}  // namespace kuralim::viewer
