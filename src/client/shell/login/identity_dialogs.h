#pragma once

#include "client/shell/state/client_state.h"
#include "desktop/mascot_box.h"

namespace kuralim::desktop {
class EntryField;
}

// Both dialogs ask whether the user is the one that the server named, and leave the class name in the session.
// While the name is in use elsewhere the server checks no password; they then confirm, and the login says why it stops.
namespace kuralim::client {

enum class Identity { Confirmed, WrongPassword, Declined };

/// "あなたは … さんですね？"
Sjis IdentityQuestion(const Session& session);

class CConfirmUserDlg : public desktop::MascotBox {
public:
    CConfirmUserDlg(QWidget* parent, ClientState& state, bool nameInUse);

    Identity Ask();

private:
    ClientState& m_state;
    bool m_nameInUse;
};

/// "はい" with Ctrl held changes the password instead.
class CPasswordDlg : public desktop::MascotBox {
public:
    CPasswordDlg(QWidget* parent, ClientState& state, bool nameInUse);

    Identity Ask();

    void done(int result) override;

private:
    Identity CheckPassword();
    void ChangePassword();

    ClientState& m_state;
    bool m_nameInUse;
    desktop::EntryField* m_password;
};

}  // namespace kuralim::client
