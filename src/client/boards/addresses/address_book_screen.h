#pragma once

#include "client/boards/addresses/address_rows.h"
#include "client/shell/frame/screen.h"

class QListWidget;

namespace kuralim::client {

class RegionMap;
class RowList;

/// The address books, opened from the mail box to pick a destination or to keep them in order.
class CAddressBookDlg : public Screen {
public:
    enum class Purpose { Pick, Manage };

    CAddressBookDlg(QWidget* parent, ClientState& state, AddressBookKind book, Purpose purpose);

    /// Runs the screen and gives the entry that the user picked, if any.
    std::optional<AddressEntry> PickEntry();

private:
    enum class Mode { Recommended, ByPlace, ByInformation, OwnList, Changing, Deleting };

    void AddButtons(Purpose purpose);
    void LayOutBody();
    void Decide() override;

    void EnterMode(Mode mode);
    void ManageBook(AddressBookKind book);
    void ShowMode();
    bool IsEditing() const { return m_mode == Mode::Changing || m_mode == Mode::Deleting; }

    AddressView View() const;
    AddressList FetchList();
    /// With fresh columns and the first order.
    void LoadList();
    /// In the order shown.
    void ReloadList();
    void FillKeywordBox();
    void ShowDetail();

    // The changes to a book, in address_book_edits.cpp.
    void AddEntry();
    void ChangeEntry(const Row& row);
    void DeleteEntry(const Row& row);
    void Recommend(const Row& row);
    void Say(const Sjis& text);

    AddressBookKind m_book;
    Mode m_mode = Mode::Changing;
    std::optional<AddressEntry> m_picked;
    std::vector<Keyword> m_keywords;

    RowList* m_list;
    RegionMap* m_map;
    QWidget* m_keywordPane;
    QListWidget* m_keywordBox;
    QLabel* m_detail;
    QPushButton* m_change = nullptr;
    std::vector<QPushButton*> m_editButtons;
};

}  // namespace kuralim::client
