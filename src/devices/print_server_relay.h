#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <string>

#include "base/descriptor.h"
#include "base/result.h"

namespace kuralim::desktop {

/// Passes the requests of Qt's printing to a print server on this machine, through a socket of its own, and hangs up
/// on a request that the server has left unanswered past the deadline. CUPS has no documented way to bound the waits
/// of the connection that it keeps for each thread, which Qt's printing asks through; pointed here instead, Qt's
/// requests end at the deadline. Once one has gone unanswered, the relay hangs up on every further one at once, until
/// `Trust` says that the server answers again: a silent server then holds the window thread for one deadline, not one
/// for each request. A server on the network is not relayed: it names itself in what it answers and may want the
/// connection encrypted, which a relay on a local socket would change.
class PrintServerRelay {
public:
    /// Listens at `socket` and forwards each connection to the local socket `server`. Calls `onSilence` on its own
    /// thread for each request left unanswered for the whole deadline. Fails, saying where, when it cannot listen.
    /// Never destroyed: Qt may hold a connection through it until the program ends.
    static Result<PrintServerRelay*> Start(std::string socket, std::string server, std::chrono::milliseconds deadline,
                                           std::function<void()> onSilence);
    PrintServerRelay(const PrintServerRelay&) = delete;
    PrintServerRelay& operator=(const PrintServerRelay&) = delete;

    /// The name of the relay's thread.
    static constexpr char kThreadName[] = "print relay";

    const std::string& Socket() const { return m_socket; }

    /// Whether new connections go to `server`; from any thread.
    bool ForwardsTo(const std::string& server) const;
    /// Points new connections at another server, as when a program's server changes; from any thread.
    void Forward(std::string server);
    /// The server has answered a question since it was last silent: requests are passed on again.
    void Trust() { m_silent = false; }

private:
    struct Pair;
    PrintServerRelay(std::string socket, Descriptor listener, std::string server, std::chrono::milliseconds deadline,
                     std::function<void()> onSilence);
    void Run();
    /// False when the process is out of descriptors for the callers who wait.
    bool Accept(std::list<Pair>& pairs);

    const std::string m_socket;
    const std::chrono::milliseconds m_deadline;
    const std::function<void()> m_onSilence;
    std::atomic<bool> m_silent = false;
    struct Shared;
    Shared* m_shared;
};

/// Removes what the relays of ended processes, such as killed ones, left in `folder`: this user's sockets named
/// `prefix` and a process number whose process has gone, where nothing listens.
void RemoveLeftRelaySockets(const std::string& folder, const std::string& prefix);

}  // namespace kuralim::desktop
