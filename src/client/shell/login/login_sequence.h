#pragma once

#include <functional>
#include <optional>

#include "client/shell/login/identity_dialogs.h"
#include "client/shell/login/login_boxes.h"
#include "client/shell/login/login_protocol.h"

namespace kuralim::client {

enum class LoginResult {
    LoggedIn,
    Stopped,   ///< The start screen stays.
    Declined,  ///< The user that the command line named is not the one at the computer.
    GaveUp,    ///< An automatic login failed, and there is no other way in.
};

/// One attempt to log in, from the first connection to the session file. The user is named by the number on the
/// command line, by the note disk, or in the class and number dialog. Unless it succeeds, the link is left closed.
class LoginSequence {
public:
    /// `loginNumber` is 0 when there is none. With `ctrlHeld` the dialog is used even where note disks are.
    LoginSequence(QWidget* parent, ClientState& state, int loginNumber, bool ctrlHeld);

    LoginResult Run();

private:
    bool CheckComputer();
    /// Nothing when the user wants to choose class and number again.
    std::optional<LoginResult> Attempt();
    std::optional<LoginResult> AfterDeclining();

    LoginReply Login();
    /// Sends `login` and keeps it, to be repeated on a connection joined anew.
    LoginReply SendLogin(std::function<LoginReply(Session&)> login);
    bool Rejoin();
    LoginReply LoginWithNoteDisk();
    LoginReply LoginWithDialog();
    bool ConfirmIdentity(int grade, int classNumber, int seat);
    void ReportUnknownUser();

    Identity Identify(bool nameInUse);
    Identity AskForPassword(bool nameInUse);
    bool AsksForPassword() const;
    bool CheckNoteDiskOwner();
    void Complain(NoteDiskProblem problem);

    bool StoreSession();
    bool StoreOnNoteDisk();
    /// Tries `write` until it succeeds or the user gives up.
    bool KeepTrying(const std::function<bool()>& write);
    bool UsesNoteDisk() const { return m_loginNumber == 0 && !m_isManual; }

    QWidget* m_parent;
    ClientState& m_state;
    const DeskSettings& m_settings;
    int m_loginNumber;
    bool m_ctrlHeld;
    /// No note disk vouches for the user, so a password must.
    bool m_isManual;
    bool m_namedByNoteDisk = false;
    /// The server asked for the user's password.
    bool m_needsPassword = false;
    /// Repeats the login command on a connection joined anew; false when the server answers otherwise now.
    std::function<bool()> m_repeatLogin;
};

}  // namespace kuralim::client
