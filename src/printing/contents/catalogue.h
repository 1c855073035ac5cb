#pragma once

#include <vector>

#include "formats/board_files.h"
#include "formats/database_files.h"

namespace kuralim::printing {

enum class ItemKind { Board, Database };

/// Databases and boards, each in the order of its directory.
struct Selection {
    std::vector<DatabaseInfo> databases;
    std::vector<BoardGroup> boards;
};

struct CatalogueRow {
    /// The name first.
    std::vector<Sjis> cells;
    bool ticked = false;
};

/// Everything that can be printed, with the teacher's ticks.
class Catalogue {
public:
    explicit Catalogue(const Path& dataRoot);

    std::vector<CatalogueRow>& Rows(ItemKind kind) { return kind == ItemKind::Board ? m_boardRows : m_databaseRows; }
    Selection Ticked() const;
    void ClearTicks();

private:
    /// Each has its row at the same index.
    Selection m_items;
    std::vector<CatalogueRow> m_databaseRows;
    std::vector<CatalogueRow> m_boardRows;
};

}  // namespace kuralim::printing
