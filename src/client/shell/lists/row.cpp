#include "client/shell/lists/row.h"

#include <algorithm>
#include <numeric>

namespace kuralim::client {

SortKeys KeyOfEachRow(std::function<Sjis(const Row& row, int column)> key) {
    return [key = std::move(key)](const std::vector<Row>& rows, int column) {
        std::vector<Sjis> keys;
        keys.reserve(rows.size());
        for (const Row& row : rows) {
            keys.push_back(key(row, column));
        }
        return keys;
    };
}

Sjis WithoutReplyMark(const Sjis& title) {
    static const Sjis reply = "Re: ";
    static const Sjis forward = "Fw: ";
    return title.StartsWithNoCase(reply) || title.StartsWithNoCase(forward) ? title.Mid(reply.size()) : title;
}

void SortOrder::Click(int clicked) {
    if ((clicked == column || reversesOnReturn) && descending.erase(column) == 0) {
        descending.insert(column);
    }
    column = clicked;
}

std::vector<int> SortRows(const std::vector<Row>& rows, const SortKeys& keys, const SortOrder& order) {
    std::vector<Sjis> texts = keys(rows, order.column);
    for (std::size_t index = 0; index < rows.size(); ++index) {
        texts[index] = (rows[index].isFolder ? rows[index].Cell(0) : texts[index]).Lower();
    }
    std::vector<int> indexes(rows.size());
    std::iota(indexes.begin(), indexes.end(), 0);
    const bool descending = order.IsDescending();
    std::ranges::stable_sort(indexes, [&](int left, int right) {
        if (rows[left].isFolder != rows[right].isFolder) {
            return rows[left].isFolder;
        }
        return descending && !rows[left].isFolder ? texts[right] < texts[left] : texts[left] < texts[right];
    });
    return indexes;
}

}  // namespace kuralim::client
