#include "viewer/print/print_settings.h"

namespace kuralim::viewer {

std::vector<std::vector<int>> PlanSheets(const PrintSettings& settings) {
    const std::size_t cells = settings.sheet.PagesPerSheet();
    std::vector<std::vector<int>> sheets;
    for (int page = settings.firstPage; page <= settings.lastPage; ++page) {
        if (sheets.empty() || sheets.back().size() == cells) {
            sheets.emplace_back();
        }
        sheets.back().insert(sheets.back().end(), settings.repeat ? cells : 1, page);
    }
    return sheets;
}

}  // namespace kuralim::viewer
