#include "printing/contents/catalogue.h"

#include "base/format.h"
#include "base/profile.h"

namespace kuralim::printing {
namespace {

constexpr std::size_t kNameWidth = 32;
constexpr std::size_t kSubjectWidth = 8;
constexpr std::size_t kGradeWidth = 8;
constexpr std::size_t kSchoolWidth = 22;

/// yyyymmdd as yy.mm.dd.
Sjis ShortDate(const Sjis& date) {
    return date.empty() ? date : Format("%s.%s.%s", date.Mid(2, 2), date.Mid(4, 2), date.Mid(6, 2));
}

CatalogueRow DatabaseRow(const DatabaseInfo& database) {
    return {.cells = {database.name.Left(kNameWidth), database.subject.Left(kSubjectWidth),
                      database.grade.Left(kGradeWidth), ShortDate(database.createDate),
                      database.schoolName.Left(kSchoolWidth)}};
}

template <class Item>
std::vector<Item> TickedOf(const std::vector<Item>& items, const std::vector<CatalogueRow>& rows) {
    std::vector<Item> ticked;
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (rows[index].ticked) {
            ticked.push_back(items[index]);
        }
    }
    return ticked;
}

}  // namespace

Catalogue::Catalogue(const Path& dataRoot) {
    for (const DatabaseInfo& database : ReadDatabaseDirectory(dataRoot)) {
        if (!database.name.empty() && !database.markedDeleted) {
            m_items.databases.push_back(database);
            m_databaseRows.push_back(DatabaseRow(database));
        }
    }
    for (BoardGroup& board : ReadBoardGroups(*Profile(BoardDirectoryFile(dataRoot)).Read())) {
        if (board.name.empty()) {
            board.name = board.shortName;
        }
        if (!board.name.empty()) {
            m_items.boards.push_back(board);
            m_boardRows.push_back({.cells = {board.name}});
        }
    }
}

Selection Catalogue::Ticked() const {
    return {TickedOf(m_items.databases, m_databaseRows), TickedOf(m_items.boards, m_boardRows)};
}

void Catalogue::ClearTicks() {
    for (const ItemKind kind : {ItemKind::Database, ItemKind::Board}) {
        for (CatalogueRow& row : Rows(kind)) {
            row.ticked = false;
        }
    }
}

}  // namespace kuralim::printing
