#include "viewer/print/sheet_layout.h"

#include <algorithm>

#include "formats/note/note.h"

namespace kuralim::viewer {
namespace {

/// Between two columns, and around the information lines.
constexpr int kMargin = 12;

QSize FitPage(int width, int height) {
    return QSize(kPageWidth, kPageHeight).scaled(std::max(1, width), std::max(1, height), Qt::KeepAspectRatio);
}

QRect LayOutSingleCell(const PrintSettings& settings, const SheetMeasures& measures) {
    const int heading = settings.informationAllowed ? 2 * measures.smallLine + measures.titleLine : 0;
    const int footing = settings.informationAllowed ? measures.boldLine + kMargin : 0;
    const QSize paper = measures.paper;
    const QSize cell = FitPage(paper.width() - 2, paper.height() - heading - footing);
    return {{(paper.width() - cell.width()) / 2, std::max(heading, (paper.height() - cell.height()) / 2)}, cell};
}

}  // namespace

std::vector<QRect> LayOutCells(const PrintSettings& settings, const SheetMeasures& measures) {
    const int count = desktop::PagesPerSheet(settings.layout);
    if (count == 1) {
        return {LayOutSingleCell(settings, measures)};
    }
    const bool onePage = settings.range == PrintRange::CurrentPage;
    const int line = measures.plainLine;
    const int top = settings.informationAllowed ? (onePage ? 4 : 6) * line : 0;
    const int bottom = settings.informationAllowed ? 3 * line : 0;
    const int gap = (onePage ? 3 : 2) * line;

    const int columns = desktop::GridOf(settings.layout).width();
    const int rows = desktop::GridOf(settings.layout).height();
    const int columnWidth = (measures.paper.width() - kMargin) / columns;
    const QSize cell = FitPage(columnWidth, (measures.paper.height() - top - bottom - (rows - 1) * gap) / rows);

    // Four pages read across, eight down one column and then the other.
    const bool fillsRowsFirst = settings.layout == desktop::SheetLayout::FourLandscape;
    std::vector<QRect> cells;
    for (int index = 0; index < count; ++index) {
        const int column = fillsRowsFirst ? index % columns : index / rows;
        const int row = fillsRowsFirst ? index / columns : index % rows;
        const int left = column * (columnWidth + kMargin / 2) + (columnWidth - cell.width()) / 2;
        cells.emplace_back(QPoint(left, top + row * (cell.height() + gap)), cell);
    }
    return cells;
}

}  // namespace kuralim::viewer
