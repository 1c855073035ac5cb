#pragma once

#include <stdexcept>

#include "client/shell/login/login_sequence.h"
#include "client/shell/state/client_state.h"
#include "kit/school.h"

namespace kuralim::kit {

/// Makes this process a PC of a school of its own, for running the client's screens in-process. Users link
/// client_shell and list KRHOSTD under PROGRAMS.
class SchoolPc {
public:
    /// Starts the server if it does not run yet, so change the school's files first.
    void LogIn(std::int32_t classNumber) {
        if (!std::exchange(m_serverRuns, true)) {
            school.StartServer();
        }
        state.link.NetLogout();
        state.settings = DeskSettings::Read();
        state.settings.login.autoLogin = AutoLogin::Silent;
        if (client::LoginSequence(nullptr, state, classNumber, false).Run() != client::LoginResult::LoggedIn) {
            throw std::runtime_error("cannot log in");
        }
    }

    School school;
    const ScratchFolder temp;

private:
    ScopedVariable m_home{"KURALIM_HOME", school.Programs().Native()};
    ScopedVariable m_temp{"TEMP", temp.Root().Native()};
    bool m_serverRuns = false;

public:
    client::ClientState state;
};

}  // namespace kuralim::kit
