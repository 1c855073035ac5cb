#pragma once

#include "client/boards/addresses/address_book.h"
#include "client/boards/mail/outgoing_mail.h"

namespace kuralim::client {

/// A receiver inside the school.
struct Seat {
    int grade = 0;
    int classNumber = 0;
    int number = 0;
    Sjis name;

    /// The three numbers as five digits.
    Sjis Code() const;
};

/// "東京都港区 さくら小<mail address> ": how an entry of an address book is shown, and sent, as the receiver.
Sjis DisplayedAddress(const AddressEntry& entry);

/// "3年2組15番 " when the memo of an entry begins by naming a seat, else nothing. At the head of the subject it lets
/// the other school's server find the pupil.
Sjis SeatPrefix(const Sjis& memo);

}  // namespace kuralim::client
