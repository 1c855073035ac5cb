#pragma once

#include <QDialog>

#include "client/boards/addresses/address_book.h"
#include "client/shell/state/client_state.h"

class QComboBox;

namespace kuralim::desktop {
class EntryField;
}

namespace kuralim::client {

class InformationLists;

/// Adds or changes an entry. In everyone's book it also has items of information, and most of the school's own entry
/// cannot be changed, because the server fills it in.
class CAddressEntryDlg : public QDialog {
public:
    CAddressEntryDlg(QWidget* parent, ClientState& state, AddressBookKind book, EntryEditMode mode, AddressEntry entry);

    std::optional<AddressEntry> Ask();

    void accept() override;

private:
    void LayOut(EntryEditMode mode);
    void FillFields();
    void FillPlaces();
    void LockOwnSchool();
    bool IsAbroad() const;
    bool CheckAddress();
    bool CheckKinds();
    void TakeFields();

    ClientState& m_state;
    AddressEntry m_entry;
    bool m_isOwnSchool;
    desktop::EntryField* m_name;
    desktop::EntryField* m_reading;
    desktop::EntryField* m_mail;
    QComboBox* m_schoolKind;
    QComboBox* m_userKind;
    QComboBox* m_country;
    QComboBox* m_prefecture;
    desktop::EntryField* m_city;
    InformationLists* m_information;  ///< Null in the own book.
    desktop::EntryField* m_memo;
};

}  // namespace kuralim::client
