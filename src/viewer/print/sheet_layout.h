#pragma once

#include <QRect>
#include <vector>

#include "devices/sheet_measures.h"
#include "viewer/print/print_settings.h"

namespace kuralim::viewer {

/// Where the pages go on a sheet, in the order in which they are filled. Each cell has the proportions of a page, and
/// room for its number below it.
std::vector<QRect> LayOutCells(const PrintSettings& settings, const desktop::SheetMeasures& measures);

/// Where the number of the page in `cell` goes. On a sheet of several pages it is the gap below the cell, which keeps
/// it clear of the row beneath.
QRect PageNumberBand(const PrintSettings& settings, const desktop::SheetMeasures& measures, const QRect& cell);

}  // namespace kuralim::viewer
