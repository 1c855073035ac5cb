#pragma once

#include "client/databases/database.h"
#include "client/shell/lists/row_list.h"
#include "client/shell/state/client_state.h"

namespace kuralim::client {

/// The list "情報": parents, and below one of them at a time its children. The check boxes are the user's bookmarks.
class RecordList : public RowList {
public:
    RecordList(ClientState& state, OpenDatabase& database);

    // A listing keeps the sort order. One that is refused or finds nothing leaves the list as it is.
    void ListAll();
    /// `keywords` has a blank before each.
    void ListByKeywords(const Sjis& keywords);
    void ListNew();
    void LoadBookmarks() { m_bookmarks = m_database.LoadBookmarks(); }

    /// Does nothing on a child, or on the parent whose children are shown.
    void ShowChildren();
    void ToggleChildren();
    /// Whether the selected row is a child or the parent of the children shown.
    bool IsInShownFamily() const;
    /// Selects the entry's parent and shows its children afresh. If a search has left it out, lists everything first.
    void Reveal(int major);
    /// Lists everything and selects the entry, below its parent if it is a child.
    void ListAllAt(EntryNumber entry);

    void SortBy(int column) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct ShownFamily {
        EntryNumber parent;
        int children = 0;
    };

    Row RowOf(const CTagRecord& entry) const;
    void ShowParents(const Entries& parents, const Sjis& keywords);
    void ShowFound(const CommandLine& query, const Sjis& keywords, const Sjis& nothingFound);
    void ReadChildren(EntryNumber parent);
    void FoldChildren();
    void SwitchBookmark(const Row& row);
    bool IsOnPicture(QPoint point) const;

    ClientState& m_state;
    OpenDatabase& m_database;
    std::set<EntryNumber> m_bookmarks;
    /// Those of the search that is shown; they narrow the children too.
    Sjis m_keywords;
    std::optional<ShownFamily> m_family;
};

}  // namespace kuralim::client
