#pragma once

#include "client/shell/boxes/message_boxes.h"
#include "client/shell/state/client_state.h"

namespace kuralim::client {

enum class NoteDiskProblem { Missing, SomeoneElses, NotANoteDisk };

class CNoteDiskDlg : public desktop::MascotBox {
public:
    CNoteDiskDlg(QWidget* parent, NoteDiskProblem problem);
};

/// Shows how to make the note disk writable, and asks whether that has been done.
class CWriteProtectHintDlg : public CAskDlg {
public:
    CWriteProtectHintDlg(QWidget* parent, const ClientState& state);
};

/// Says that the user is logged in on another computer.
void ShowNameInUse(QWidget* parent, const ClientState& state);
/// Says that the server cannot let the user in for now, for a reason that only the teacher can mend.
void ShowLoginUnavailable(QWidget* parent, const ClientState& state);
/// Says that a teacher's first password is set in the roster manager on the server's own PC.
void ShowPasswordUnset(QWidget* parent, const ClientState& state);
Sjis PasswordUnsetText(const ClientState& state);
/// Says that the server would not check the password now, which says nothing of whether it was right.
void ShowProofsBusy(QWidget* parent, const ClientState& state);

}  // namespace kuralim::client
