#pragma once

#include <QDialog>
#include <array>
#include <set>

#include "client/boards/addresses/address_book.h"
#include "client/shell/state/client_state.h"

class QComboBox;

namespace kuralim::desktop {
class EntryField;
}

namespace kuralim::client {

/// Asks for the name and the reading of a new item of information.
class CAddressInfoDlg : public QDialog {
public:
    CAddressInfoDlg(QWidget* parent, const ClientState& state, const Keyword& proposal);

    std::optional<Keyword> Ask();

    void accept() override;

private:
    const ClientState& m_state;
    desktop::EntryField* m_name;
    desktop::EntryField* m_reading;
};

/// The three drop-down lists with which an entry of everyone's book gets its items of information.
class InformationLists : public QWidget {
public:
    /// Offers the server's items and those of `entry`.
    InformationLists(ClientState& state, const AddressEntry& entry);

    void WriteTo(AddressEntry& entry) const;

private:
    void Choose(int slot, int index);
    void Fill();

    ClientState& m_state;
    std::set<Keyword> m_offered;
    /// Without a name where nothing is chosen.
    std::array<Keyword, kKeywordsPerEntry> m_chosen;
    std::array<QComboBox*, kKeywordsPerEntry> m_lists{};
};

}  // namespace kuralim::client
