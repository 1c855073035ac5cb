#pragma once

#include "client/databases/keyword_slots.h"
#include "client/databases/word_lists.h"
#include "client/shell/lists/row_list.h"

namespace kuralim::client {

/// The list "種類": the kinds of the open database. A row's id is the kind.
class KindPicker : public RowList {
public:
    explicit KindPicker(const Sjis& heading);

    /// Selects the first. The list stays as it is when the server refuses.
    void LoadCategories(ServerLink& link);
    /// Empty when there is none.
    Sjis Selected() const { return Current().value_or(Row()).id; }
};

/// The list "キーワードリスト" and, beside or below it, the keywords chosen from it. A double click releases one of
/// those.
class KeywordPicker : public QWidget {
public:
    /// A horizontal one numbers the keywords in its list by slot, 0 for none. Without a `chosenHeading` only these
    /// numbers tell what is chosen.
    KeywordPicker(const Sjis& heading, const Sjis& chosenHeading, Qt::Orientation orientation);

    /// The list stays as it is when the server refuses.
    void LoadKeywords(WordList source);
    /// For searching: with the number of entries that carry each, and in the order of the readings.
    void ShowUses();

    const KeywordSlots& Slots() const { return m_slots; }
    void SetSlots(const KeywordSlots& keywords);
    /// Chooses or releases the selected keyword.
    void ToggleKeyword();

    RowList& List() { return *m_list; }

private:
    Sjis SlotMark(const Sjis& keyword) const;
    void Toggle(const Sjis& keyword);

    KeywordSlots m_slots;
    RowList* m_list;
    RowList* m_chosen;
};

}  // namespace kuralim::client
