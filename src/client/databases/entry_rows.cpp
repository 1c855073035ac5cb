#include "client/databases/entry_rows.h"

#include "base/format.h"
#include "client/databases/database.h"
#include "client/databases/keyword_slots.h"
#include "client/shell/helpers/note_files.h"
#include "client/shell/lists/listed_text.h"
#include "formats/japanese_text.h"

namespace kuralim::client {
namespace {

Sjis TagOr(const CTagRecord& entry, Tag tag, const Sjis& absent) {
    return entry.HasTag(tag) ? entry.Get(tag) : absent;
}

}  // namespace

std::vector<Column> EntryColumns(bool showNames) {
    std::vector<Column> columns = {{.heading = "番号", .sample = "あ 0000", .alignment = Qt::AlignRight},
                                   {.heading = "　子", .sample = "(000)"},
                                   {.heading = "種類", .sample = "ああああ"},
                                   {.heading = "題名", .share = 6}};
    if (showNames) {
        columns.push_back({.heading = "だれから", .share = 5});
        columns.push_back({.heading = "年 月 日", .sample = "00.00.00"});
    } else {
        columns.push_back({.heading = "キーワード", .share = 5, .sorts = false});
    }
    return columns;
}

Row EntryRow(const CTagRecord& entry, bool showNames) {
    static const Sjis unknown = "？";
    const EntryNumber number = NumberOf(entry);
    const int children = entry.Number("MINC");
    const bool isGone = IsDeleted(entry) || entry.Number(kParentDeletedTag) != 0;

    Row row{.id = number.NoteName(), .record = entry};
    row.picture = !number.IsParent() ? kChildPicture : children > 0 ? kFamilyPicture : kParentPicture;
    row.cells = {Format("%4d", number.major),
                 number.IsParent() ? Format("(%4d)", children) : Format(".%-4d", number.minor),
                 isGone ? Sjis(kDeletedKind) : TagOr(entry, "CAT1", unknown),
                 TagOr(entry, "TITL", unknown).Left(kMaxTitleBytes)};
    if (showNames) {
        row.cells.push_back(
            Format("%5s %s", TagOr(entry, "FRMB", "?????"), CompactName(TagOr(entry, "FRMN", unknown))));
        row.cells.push_back(WithoutCentury(entry.Get("DATE").empty() ? "????.??.??" : ListedDay(entry.Get("DATE"))));
    } else {
        row.cells.push_back(ToHalfWidthKanaAll(Join(KeywordSlots::Of(entry).Chosen(), "、")));
    }
    return row;
}

Sjis EntrySortKey(const CTagRecord& entry, int column, const Sjis& shownText) {
    switch (column) {
    case kEntryTitle: return WithoutReplyMark(shownText);
    case kEntryDate: return ListedDay(entry.Get("DATE"));
    default: return shownText;
    }
}

}  // namespace kuralim::client
