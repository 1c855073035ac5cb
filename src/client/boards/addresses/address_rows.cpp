#include "client/boards/addresses/address_rows.h"

#include "base/format.h"
#include "formats/japanese_text.h"
#include "formats/prefectures.h"

namespace kuralim::client {
namespace {

enum AddressColumn { kName, kPlace, kRemark };

constexpr std::size_t kRegionBytes = 6;
constexpr std::size_t kReadingKeyBytes = 30;
constexpr std::size_t kTelephoneDigits = 10;

Row AddressRow(const AddressEntry& entry, AddressView view) {
    const Sjis place =
        Format("%-6s %s", FitText(RegionOf(entry), kRegionBytes, CutMark::None), ToHalfWidthKana(entry.Get("CITY")));
    Row row{
        .id = entry.Get("SECT"),
        .cells = {ToHalfWidthKana(entry.Get("NAME")), place,
                  entry.Get(view == AddressView::Recommended ? "CM1N" : "MEMO")},
        .picture = entry.Number("ENV") == 1 ? "boards/school_mark" : "common/computer",
        .record = entry,
    };
    if (view == AddressView::Everyone) {
        row.checked = !entry.Get("CM1N").empty();
    }
    return row;
}

Sjis PlaceKey(const AddressEntry& entry, const Sjis& firstTelephone) {
    Sjis telephone = entry.HasTag("TELL") ? TelephoneOf(entry).Left(kTelephoneDigits) : "9999999999";
    int prefecture = PrefectureCode(entry.Get("PREF"));
    if (telephone == firstTelephone) {
        prefecture = 0;
        telephone = "0000000000";
    }
    return Format("%02d%-20s%-50.50s", prefecture, telephone, entry.Get("CTRY"));
}

}  // namespace

std::vector<Column> AddressColumns(AddressView view) {
    const Column place{.heading = "ところ", .share = 9};
    switch (view) {
    case AddressView::Recommended:
        return {{.heading = "送り先", .share = 11}, place, {.heading = "おすすめの一言", .share = 14}};
    case AddressView::Everyone:
        return {{.heading = "ｵｽｽﾒ  送り先", .share = 13}, place, {.heading = "メモ", .share = 12}};
    case AddressView::Own: return {{.heading = "送り先", .share = 11}, place, {.heading = "メモ", .share = 14}};
    case AddressView::Found: return {{.heading = "送り先", .share = 11}, place};
    }
    return {};
}

std::vector<Row> AddressRows(const std::vector<AddressEntry>& entries, AddressView view) {
    std::vector<Row> rows;
    rows.reserve(entries.size());
    for (const AddressEntry& entry : entries) {
        rows.push_back(AddressRow(entry, view));
    }
    return rows;
}

SortKeys AddressSortKeys(const Sjis& firstTelephone) {
    return KeyOfEachRow([firstTelephone](const Row& row, int column) {
        if (column == kName) {
            const Sjis reading = row.record.Get("KANA").empty() ? "んんんんんんんんんんんん" : row.record.Get("KANA");
            return reading.Fitted(kReadingKeyBytes) + row.Cell(kName);
        }
        return column == kPlace ? PlaceKey(row.record, firstTelephone) + row.Cell(kPlace) : row.Cell(column);
    });
}

SortOrder InitialAddressOrder(AddressView view) {
    return {.column = kPlace, .descending = {view == AddressView::Found ? kName : kRemark}, .reversesOnReturn = true};
}

}  // namespace kuralim::client
