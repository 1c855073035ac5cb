#pragma once

#include <vector>

#include "devices/sheet_settings.h"

namespace kuralim::viewer {

enum class PrintRange { CurrentPage, AllPages, SomePages };

/// What the reader wants printed. Pages count from 0.
struct PrintSettings {
    desktop::SheetSettings sheet{};
    PrintRange range = PrintRange::CurrentPage;
    int firstPage = 0;
    int lastPage = 0;
    /// Each page fills all cells of a sheet.
    bool repeat = false;
};

/// For each sheet, the pages of its cells.
std::vector<std::vector<int>> PlanSheets(const PrintSettings& settings);

}  // namespace kuralim::viewer
