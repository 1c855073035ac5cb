#pragma once

#include <vector>

#include "desktop/devices/print_controls.h"

namespace kuralim::viewer {

enum class PrintRange { CurrentPage, AllPages, SomePages };

/// What the reader wants printed. Pages count from 0.
struct PrintSettings {
    desktop::SheetLayout layout = desktop::SheetLayout::OneLandscape;
    PrintRange range = PrintRange::CurrentPage;
    int firstPage = 0;
    int lastPage = 0;
    /// Each page fills all cells of a sheet.
    bool repeat = false;
    bool background = false;
    /// False on paper that is too small for frames and for the four below.
    bool informationAllowed = true;
    bool title = true;
    bool date = true;
    bool name = true;
    bool pageNumbers = true;
};

/// For each sheet, the pages of its cells.
std::vector<std::vector<int>> PlanSheets(const PrintSettings& settings);

}  // namespace kuralim::viewer
