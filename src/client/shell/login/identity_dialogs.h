#pragma once

#include "client/shell/state/client_state.h"
#include "desktop/mascot_box.h"

class QLabel;

namespace kuralim::desktop {
class EntryField;
}

// Both dialogs ask whether the user is the one that the server named, and leave the class name in the session.
// While the name of a user without a password is in use elsewhere they only confirm, and the login says why it stops;
// for a user with one the server tells it only after the right password.
namespace kuralim::client {

enum class Identity {
    Confirmed,
    WrongPassword,
    /// The server did not check the password, for too many proofs for the user were waiting.
    ProofsBusy,
    NameInUse,
    Declined,
};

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

/// "はい" with Ctrl held changes the password instead. The server checks the password while the dialog is still drawn,
/// for under guessing it may take a minute.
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
    QLabel* m_waiting;
    Identity m_identity = Identity::Declined;
};

}  // namespace kuralim::client
