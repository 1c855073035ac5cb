#include "devices/sheet_grid.h"

#include "formats/note/note.h"

namespace kuralim::desktop {
namespace {

/// Room for the frames of a column of images on an upright sheet.
constexpr int kFrameAllowance = 4;

QRect PlaceAlone(const SheetGridSpec& spec) {
    const QSize paper = spec.paper;
    QSize size = spec.fullPage;
    if (spec.alone == SheetGridSpec::Alone::OnPaper) {
        return {{(paper.width() - size.width()) / 2, std::max(spec.top, (paper.height() - size.height()) / 2)}, size};
    }
    const QSize full = size.expandedTo({1, 1});
    const int body = paper.height() - spec.top - spec.bottom;
    if (size.height() > body) {
        size = {full.width() * body / full.height(), body};
    }
    if (size.width() + kSheetMargin > paper.width()) {
        size = {paper.width() - kSheetMargin, (paper.width() - kSheetMargin) * full.height() / full.width()};
    }
    size = size.expandedTo({1, 1});
    return {{(paper.width() - size.width()) / 2, spec.top + (body - size.height()) / 2}, size};
}

}  // namespace

std::vector<QRect> LayOutSheet(const SheetGridSpec& spec) {
    const QSize grid = GridOf(spec.layout);
    const int columns = grid.width();
    const int rows = grid.height();
    if (columns * rows == 1) {
        return {PlaceAlone(spec)};
    }
    const QSize paper = spec.paper;
    const QSize full = spec.fullPage.expandedTo({1, 1});
    const bool wide = paper.width() > paper.height();
    const int frames = rows > 1 && !wide ? kFrameAllowance : 0;
    const int rowHeight = (paper.height() - spec.top - spec.bottom - (rows - 1) * spec.gap - frames) / rows;
    QSize size(full.width() * rowHeight / full.height(), rowHeight);
    if (columns * size.width() + kSheetMargin > paper.width()) {
        const int width = (paper.width() - kSheetMargin) / columns;
        size = {width, width * full.height() / full.width()};
    }
    size = size.expandedTo({1, 1});

    const bool inCells = spec.several == SheetGridSpec::Several::Cells;
    const int side = columns > 1 && wide ? kSheetMargin / 2 : 0;
    const int columnWidth = (paper.width() - 2 * side) / columns;
    const int part = (paper.width() - kSheetMargin) / columns;
    const int rowStep = (inCells ? size.height() : rowHeight) + spec.gap;
    std::vector<QRect> places;
    for (int index = 0; index < columns * rows; ++index) {
        const int column = spec.acrossRows ? index % columns : index / rows;
        const int row = spec.acrossRows ? index / columns : index % rows;
        int left = side + column * columnWidth + (columnWidth - size.width()) / 2;
        if (inCells) {
            left = column == 0 ? left - side : column * (part + kSheetMargin / 2) + (part - size.width()) / 2;
        }
        places.emplace_back(QPoint(left, spec.top + row * rowStep), size);
    }
    return places;
}

SheetBands BandsOf(const SheetMeasures& measures, bool roomyRows, bool paperLargeEnough) {
    const int line = measures.bandLine;
    return {.top = paperLargeEnough ? (roomyRows ? 4 : 6) * line : 0,
            .gap = (roomyRows ? 3 : 2) * line,
            .bottom = paperLargeEnough ? 3 * line : 0};
}

int HeadingHeight(const SheetMeasures& measures) {
    return 2 * measures.smallLine + measures.titleLine;
}

QSize FullPageImage(const SheetMeasures& measures, bool paperLargeEnough, int margin) {
    const QSize paper = measures.paper;
    const int reserved = paperLargeEnough ? HeadingHeight(measures) + measures.boldLine + kSheetMargin : 0;
    const int height = paper.height() - reserved;
    const int width = height * kPageWidth / kPageHeight - margin;
    if (width > paper.width()) {
        return QSize(paper.width() - margin, paper.width() * kPageHeight / kPageWidth - 2).expandedTo({1, 1});
    }
    return QSize(width, height).expandedTo({1, 1});
}

}  // namespace kuralim::desktop
