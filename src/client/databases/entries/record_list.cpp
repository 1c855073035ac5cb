#include "client/databases/entries/record_list.h"

#include <QMouseEvent>
#include <QStyle>
#include <algorithm>

#include "base/format.h"
#include "client/databases/entries/entry_note.h"
#include "client/databases/entry_rows.h"
#include "client/shell/boxes/message_boxes.h"
#include "desktop/application.h"

namespace kuralim::client {
namespace {

/// The column of the bookmark and the picture comes before those of every entry list.
constexpr int kMarkColumn = 0;
constexpr int kFirstEntryColumn = 1;
constexpr int kNumberColumn = kFirstEntryColumn + kEntryNumber;

Sjis SortKey(const Row& row, int column) {
    if (column == kMarkColumn) {
        return Sjis::Number(row.checked == true ? 0 : 1);
    }
    return EntrySortKey(row.record, column - kFirstEntryColumn, row.Cell(column));
}

}  // namespace

RecordList::RecordList(ClientState& state, OpenDatabase& database)
    : RowList("情報"), m_state(state), m_database(database) {
    std::vector<Column> columns = EntryColumns(database.Info().showNames);
    columns[kEntryNumber].sample = "番号";
    columns.insert(columns.begin(), {.sample = "あああ"});
    SetColumns(std::move(columns));
    SetSorting(KeyOfEachRow(SortKey), {.column = kNumberColumn});
    onChecked = [this](const Row& row) { SwitchBookmark(row); };
}

Row RecordList::RowOf(const CTagRecord& entry) const {
    Row row = EntryRow(entry, m_database.Info().showNames);
    row.cells.insert(row.cells.begin(), Sjis());
    row.checked = m_bookmarks.contains(NumberOf(entry));
    return row;
}

void RecordList::ShowParents(const Entries& parents, const Sjis& keywords) {
    m_keywords = keywords;
    m_family.reset();
    std::vector<Row> rows;
    rows.reserve(parents.size());
    for (const CTagRecord& parent : parents) {
        rows.push_back(RowOf(parent));
    }
    SetRows(std::move(rows), "◆情報はありません。");
}

void RecordList::ListAll() {
    const desktop::WaitCursor wait;
    if (const auto parents =
            m_state.link.Accepts(CommandLine(CommandCode::DbCheck)) ? m_database.AllParents() : std::nullopt) {
        ShowParents(*parents, {});
    }
}

void RecordList::ListByKeywords(const Sjis& keywords) {
    ShowFound(CommandLine(CommandCode::DatabaseGet, "0" + keywords), keywords, "\n情報はありませんでした。");
}

void RecordList::ListNew() {
    // The reply does not tell when the last visit was, so a new parent opens on all its children.
    ShowFound(CommandLine(CommandCode::DbTimeGet2), {}, "\n新しい情報はありませんでした。");
}

void RecordList::ShowFound(const CommandLine& query, const Sjis& keywords, const Sjis& nothingFound) {
    const auto parents = m_database.SelectParents(query);
    if (parents && parents->empty()) {
        CNoticeDlg(window(), m_state.ConfirmCaption(), nothingFound).Run();
    } else if (parents) {
        ShowParents(*parents, keywords);
    }
}

void RecordList::ListAllAt(EntryNumber entry) {
    ListAll();
    SelectId(entry.Parent().NoteName());
    if (!entry.IsParent()) {
        ReadChildren(entry.Parent());
        Select(PositionOf(entry.NoteName()).value_or(CurrentPosition()));
    }
}

void RecordList::Reveal(int major) {
    const EntryNumber parent{major, 0};
    if (!PositionOf(parent.NoteName())) {
        ListAll();
    }
    ReadChildren(parent);
    SelectId(parent.NoteName());
}

bool RecordList::IsInShownFamily() const {
    const auto row = Current();
    return row && m_family && NumberOf(row->record).Parent() == m_family->parent;
}

void RecordList::ShowChildren() {
    const auto row = Current();
    if (row && IsDeleted(row->record)) {
        const Sjis title = ReadNoteTitle(m_state.settings, row->record);
        CNoticeDlg(window(), m_state.ConfirmCaption(), Format("『%s』\nの情報は消えているよ。", title)).Run();
    } else if (row && !IsInShownFamily()) {
        ReadChildren(NumberOf(row->record));
    }
}

void RecordList::ToggleChildren() {
    if (IsInShownFamily() && !IsDeleted(Current()->record)) {
        const Sjis parent = m_family->parent.NoteName();
        FoldChildren();
        SelectId(parent);
    } else {
        ShowChildren();
    }
    if (onSelectionChanged) {
        onSelectionChanged();
    }
}

void RecordList::ReadChildren(EntryNumber parent) {
    const auto children = m_keywords.empty() ? m_database.AllChildren(parent.major)
                                             : m_database.SelectChildren(CommandLine(
                                                   CommandCode::DatabaseGet, Format("%d%s", parent.major, m_keywords)));
    if (!children || children->empty() || !PositionOf(parent.NoteName())) {
        return;
    }
    FoldChildren();
    std::vector<Row> rows;
    for (const CTagRecord& child : *children) {
        rows.push_back(RowOf(child));
    }
    if (Order().column == kNumberColumn && Order().IsDescending()) {
        std::ranges::reverse(rows);
    }
    m_family = {parent, static_cast<int>(rows.size())};
    Change(parent.NoteName(), [&](Row& row) {
        row.record.Set("MINC", Sjis::Number(m_family->children));
        row = RowOf(row.record);
        row.picture = kParentPicture;
    });
    const int position = *PositionOf(parent.NoteName());
    Insert(position + 1, rows);
    scrollTo(model()->index(position + m_family->children, 0));
    scrollTo(model()->index(position, 0));
}

void RecordList::FoldChildren() {
    if (const auto family = std::exchange(m_family, std::nullopt)) {
        const Sjis parent = family->parent.NoteName();
        Remove(*PositionOf(parent) + 1, family->children);
        Change(parent, [](Row& row) { row.picture = kFamilyPicture; });
    }
}

void RecordList::SortBy(int column) {
    const auto current = Current();
    const auto family = m_family;
    FoldChildren();
    RowList::SortBy(column);
    if (family) {
        ReadChildren(family->parent);
    }
    if (current) {
        SelectId(current->id);
    }
}

void RecordList::SwitchBookmark(const Row& row) {
    m_database.ToggleBookmark(row.record, m_state.session);
    LoadBookmarks();
    Change(row.id, [this](Row& shown) { shown.checked = m_bookmarks.contains(NumberOf(shown.record)); });
}

bool RecordList::IsOnPicture(QPoint point) const {
    const QModelIndex index = indexAt(point);
    if (index.column() != kMarkColumn || index.row() >= Count()) {
        return false;
    }
    QStyleOptionViewItem cell;
    initViewItemOption(&cell);
    cell.rect = visualRect(index);
    cell.features |= QStyleOptionViewItem::HasCheckIndicator;
    return point.x() > style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &cell, this).right();
}

void RecordList::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && IsOnPicture(event->pos())) {
        Select(indexAt(event->pos()).row());
        ToggleChildren();
    } else {
        RowList::mousePressEvent(event);
    }
}

}  // namespace kuralim::client
