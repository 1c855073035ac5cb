#pragma once

#include <QRect>
#include <vector>

#include "viewer/print/print_settings.h"

namespace kuralim::viewer {

/// The printable area and the heights of a line in each print font, in the printer's pixels.
struct SheetMeasures {
    QSize paper;
    int plainLine = 0;
    int smallLine = 0;
    int boldLine = 0;
    int titleLine = 0;
};

/// Where the pages go on a sheet, in the order in which they are filled. Each cell has the proportions of a page, and
/// room for its number below it.
std::vector<QRect> LayOutCells(const PrintSettings& settings, const SheetMeasures& measures);

/// Where the number of the page in `cell` goes. On a sheet of several pages it is the gap below the cell, which keeps
/// it clear of the row beneath.
QRect PageNumberBand(const PrintSettings& settings, const SheetMeasures& measures, const QRect& cell);

}  // namespace kuralim::viewer
