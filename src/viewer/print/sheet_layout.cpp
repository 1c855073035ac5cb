#include "viewer/print/sheet_layout.h"

#include "desktop/devices/sheet_grid.h"

namespace kuralim::viewer {
namespace {

/// Below the page numbers of a lone page.
constexpr int kMargin = 12;
/// A lone page is this much narrower than the height left for it gives.
constexpr int kPageMargin = 2;

int RowGap(const PrintSettings& settings, const SheetMeasures& measures) {
    return (settings.range == PrintRange::CurrentPage ? 3 : 2) * measures.plainLine;
}

}  // namespace

std::vector<QRect> LayOutCells(const PrintSettings& settings, const SheetMeasures& measures) {
    const bool information = settings.informationAllowed;
    const bool onePage = settings.range == PrintRange::CurrentPage;
    const int heading = information ? 2 * measures.smallLine + measures.titleLine : 0;
    const int footing = information ? measures.boldLine + kMargin : 0;
    const bool alone = desktop::PagesPerSheet(settings.layout) == 1;
    const int line = measures.plainLine;
    return desktop::LayOutSheet({
        .layout = settings.layout,
        .paper = measures.paper,
        .fullPage = desktop::FullPageImage(measures.paper, heading + footing, kPageMargin),
        .top = alone         ? heading
               : information ? (onePage ? 4 : 6) * line
                             : 0,
        .gap = RowGap(settings, measures),
        .bottom = alone || !information ? 0 : 3 * line,
        // Four pages read across, eight down one column and then the other.
        .acrossRows = settings.layout == desktop::SheetLayout::FourLandscape,
        .alone = desktop::SheetGridSpec::Alone::OnPaper,
        .several = desktop::SheetGridSpec::Several::Cells,
    });
}

QRect PageNumberBand(const PrintSettings& settings, const SheetMeasures& measures, const QRect& cell) {
    if (desktop::PagesPerSheet(settings.layout) == 1) {
        return {cell.bottomLeft() + QPoint(0, 1), QSize(cell.width(), measures.boldLine)};
    }
    return {cell.bottomLeft() + QPoint(0, 1), QSize(cell.width(), RowGap(settings, measures))};
}

}  // namespace kuralim::viewer
