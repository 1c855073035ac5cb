#pragma once

#include "base/sjis.h"

namespace kuralim::roster {

/// A member as the files had them when the class was opened.
struct StoredUser {
    /// Empty for nobody.
    Sjis key;
    Sjis name;
    Sjis password;
    int seat = 0;
};

/// What is entered for one seat. All of it moves together, so that nobody gets a neighbour's identity.
struct Seat {
    /// With "*" behind the name when there is a password, and "?" while none has been entered for a new name.
    Sjis CellText() const;

    Sjis name;
    Sjis password;
    /// Saving leaves the user's password as it is.
    bool passwordPending = false;
    StoredUser user;
};

}  // namespace kuralim::roster
