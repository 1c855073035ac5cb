#pragma once

#include <QDialog>

#include "formats/note/header.h"
#include "viewer/command_line.h"

namespace kuralim::viewer {

enum class AddressBookOffer { None, Open, Taken };

/// Tells who wrote the note, and when. It can have the client add the author to the reader's address book.
class CAuthorInfoDlg : public QDialog {
public:
    CAuthorInfoDlg(QWidget* parent, const NoteHeader& header, NoteKind kind, AddressBookOffer offer);

    AddressBookOffer Offer() const { return m_offer; }

private:
    QPushButton* MakeAddressBookButton(NoteKind kind);

    AddressBookOffer m_offer;
};

}  // namespace kuralim::viewer
