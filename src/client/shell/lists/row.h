#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "client/shell/link/server_link.h"

namespace kuralim::client {

/// One line of a list, with the data behind it.
struct Row {
    Sjis id;  ///< Finds the row again after a reload.
    std::vector<Sjis> cells;
    QString picture;
    CTagRecord record;
    std::optional<bool> checked;  ///< With a value, the row has a check box.
    bool isFolder = false;        ///< Folders stay on top, in the order of their first cells.
    QString badge;                ///< A picture in the last column,
    Sjis badgeTip;                ///< and what it means.

    Sjis Cell(int column) const { return static_cast<std::size_t>(column) < cells.size() ? cells[column] : Sjis(); }
};

/// One key for each row, by which `column` orders them.
using SortKeys = std::function<std::vector<Sjis>(const std::vector<Row>& rows, int column)>;

/// For keys that depend on their own row only.
SortKeys KeyOfEachRow(std::function<Sjis(const Row& row, int column)> key);

/// Titles sort without a leading "Re: " or "Fw: ".
Sjis WithoutReplyMark(const Sjis& title);

/// The column that a list is sorted by, and the direction that each column sorts in.
struct SortOrder {
    int column = 0;
    std::set<int> descending;
    /// Otherwise a column that is clicked again after another one sorts as it last did.
    bool reversesOnReturn = false;

    bool IsDescending() const { return descending.contains(column); }
    /// A click on a heading; on that of the current column it reverses the order.
    void Click(int clicked);
};

/// The indexes of `rows` in the order to show them. Keys compare by their bytes, without ASCII case. Rows with equal
/// keys keep the order of `rows` in both directions, which holds replies below their post.
std::vector<int> SortRows(const std::vector<Row>& rows, const SortKeys& keys, const SortOrder& order);

}  // namespace kuralim::client
