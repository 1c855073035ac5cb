#include "client/databases/list/database_rows.h"

#include "base/format.h"
#include "formats/japanese_text.h"
#include "formats/prefectures.h"

namespace kuralim::client {
namespace {

constexpr std::size_t kPrefectureBytes = 6;
constexpr std::size_t kTelephoneDigits = 10;

Sjis ReadingKey(const CTagRecord& record) {
    if (record.Get("MARK").StartsWith("*")) {
        return {};
    }
    return record.Get("NAMK").empty() ? "んんんんんんんんん" : record.Get("NAMK");
}

}  // namespace

std::vector<Column> DatabaseColumns() {
    return {{.heading = "データベース名", .share = 3},
            {.heading = "科目", .sample = "あああ"},
            {.heading = "学年", .sample = "ああ"},
            {.heading = "件数", .sample = "0000", .alignment = Qt::AlignRight},
            {.heading = "学校名", .share = 2}};
}

Row DatabaseRow(const CTagRecord& record) {
    const bool isLeaving = record.Number("DELF") != 0;
    const Sjis school = Format("%-6s %s", record.Get("SCLP").Left(kPrefectureBytes), record.Get("SCLN"));
    return {.id = record.Get("DBNM"),
            .cells = {isLeaving ? "なくなります→" + record.Get("NAME") : record.Get("NAME"), record.Get("KYOK"),
                      record.Get("GAKN"), Format("%4d", std::int64_t{record.Number("OYA ")} + record.Number("KO  ")),
                      ToHalfWidthKanaAll(school)},
            .picture = isLeaving ? "common/trash" : "common/database",
            .record = record};
}

Sjis DatabaseSortKey(const Row& row, int column) {
    const CTagRecord& record = row.record;
    if (column == kDatabaseName) {
        return Format("%-30s%s", ReadingKey(record), row.Cell(column));
    }
    if (column == kDatabaseSchool) {
        const Sjis telephone = record.HasTag("SCLT") ? record.Get("SCLT").Left(kTelephoneDigits) : "9999999999";
        return Format("%02d%-20s%s", PrefectureCode(record.Get("SCLP")), telephone, row.Cell(column));
    }
    return row.Cell(column);
}

}  // namespace kuralim::client
