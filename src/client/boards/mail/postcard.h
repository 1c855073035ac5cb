#pragma once

#include <QFrame>
#include <functional>

#include "client/boards/mail/destination.h"
#include "client/shell/link/class_lists.h"
#include "client/shell/lists/note_picker.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace kuralim::desktop {
class EntryField;
}

namespace kuralim::client {

/// The second step of sending: the card on which the user says where the chosen note goes.
class Postcard : public QFrame {
public:
    explicit Postcard(ClientState& state);

    /// Back to the user's own class.
    void Reset();
    void SetNote(const PickedNote& note);
    const PickedNote& Note() const { return m_note; }
    bool IsInternet() const;
    void FocusReceiver();

    /// The mail as the card describes it. Nothing, after telling the user, when something is missing or wrong.
    std::optional<OutgoingMail> CheckDestination();

    std::function<void()> onPlaceChanged;
    /// Runs an address book for the user to pick from.
    std::function<std::optional<AddressEntry>(AddressBookKind)> pickAddress;
    /// The user has given a delivery date at the stamp.
    std::function<void(const OutgoingMail&)> onDatedMail;

private:
    enum Book { kEveryonesBook, kOwnBook, kTypedAddress };

    void LayOut();
    void ChangePlace();
    void ChangeBook();
    void ClearAddress();
    void FillClassList();
    void FillPupilList();
    Seat Receiver() const;
    void AskDeliveryDate();

    bool TakePickedAddress(OutgoingMail& mail);
    bool TakeTypedAddress(OutgoingMail& mail);
    bool ConfirmSeparatePictures();

    ClientState& m_state;
    PickedNote m_note;
    std::vector<SchoolClass> m_classes;
    std::vector<Seat> m_seats;
    AddressEntry m_picked;
    Sjis m_seatPrefix;

    QComboBox* m_place;
    QComboBox* m_class;
    QComboBox* m_pupil;
    QLabel* m_title;
    QComboBox* m_book;
    desktop::EntryField* m_address;
    desktop::EntryField* m_subject;
    QPushButton* m_stamp;
    QLabel* m_stampHint;
    QWidget* m_schoolFields;
    QWidget* m_internetFields;
};

}  // namespace kuralim::client
