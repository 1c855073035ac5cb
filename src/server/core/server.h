#pragma once

#include <atomic>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "base/file.h"
#include "base/locks.h"
#include "server/core/config.h"
#include "server/core/known_places.h"
#include "server/core/login_throttle.h"
#include "server/core/repeats.h"
#include "server/core/roster.h"
#include "server/core/service.h"

namespace kuralim::server {

/// The texts of three list files, as they were at the last load; empty for a missing file.
struct SchoolLists {
    Sjis classNames;  ///< CLASNAME.INI
    Sjis grades;      ///< DB\GAKUNEN.TXT
    Sjis subjects;    ///< DB\KAMOKU.TXT
};

struct LoggedInUser {
    UserPtr user;
    std::time_t loginTime = 0;
    Sjis clientName;
    /// The server compared a password itself on this session: the user's own, or for a pupil that of a teacher in
    /// charge of the class.
    bool passwordProven = false;
    /// Whose password the server compared: the user's own, a teacher's who let a pupil in, or null for none.
    UserPtr provenBy;
};

/// What all sessions, services and background threads share.
///
/// Locks are taken in this order: session_list_lock, reset_lock, then a service's own. The logs lock last.
class Server {
public:
    /// `guessing` gives how long wrong passwords make the next try wait; a fuzzer shortens it.
    explicit Server(const Clock& timeSource = SystemClock(), LoginThrottle::Timing guessing = {});

    template <class... Arguments>
    void event(EventKind kind, const char* format, const Arguments&... arguments) {
        logmsg(eventLog, kind, LogLevel::Error, format, arguments...);
    }
    template <class... Arguments>
    void debug(Trace category, LogLevel level, const char* format, const Arguments&... arguments) {
        logmsg(debugLog, category, level, format, arguments...);
    }

    /// TaggedRecord::From and Build, with what goes wrong noted in the debug log.
    TaggedRecord parse_record(const Sjis& text);
    std::optional<Sjis> build_record(const TaggedRecord& record, std::size_t limit);

    /// Makes a folder unless it exists. A failure is only logged.
    void make_folder(const Path& folder, Sharing sharing = Sharing::Everyone);

    std::shared_ptr<const SchoolLists> lists() const;
    void load_lists();

    /// Newest session first.
    std::vector<LoggedInUser> logged_in_users();

    const Clock& clock;
    Config config;
    log eventLog{clock};
    log debugLog{clock};
    Roster roster;
    /// Set before the first session starts.
    std::vector<Service*> services;

    Event stop_flag;
    /// Never cleared: once a disk was short, every command is refused until the server is started again.
    std::atomic<bool> disk_full_flag = false;

    /// Guards `sessions` and who is logged in on each. Every session passes it before each command, so whoever holds
    /// it while nobody is logged in has the school's data to itself, but for the mail import.
    std::recursive_mutex session_list_lock;
    std::list<session*> sessions;
    std::condition_variable_any userLeft;

    /// Held by a reset, and by whoever uses the roster and the boards without being a logged-in session.
    std::recursive_mutex reset_lock;

    /// Wrong passwords, by member, place and address.
    LoginThrottle throttle;
    /// Where each member has proved the password, loaded with the settings.
    KnownPlaces knownPlaces;

    /// Two-step resets whose caller may be changing the school's files. The nightly pass waits for them as for a
    /// login.
    std::atomic<int> resets_waiting = 0;

    /// A command for others that is refused again and again from one address, and a member's PASSWORD.TXT that cannot
    /// be read, are logged once a minute.
    RepeatFolder refusals{std::chrono::minutes(1)};

private:
    mutable std::mutex m_listsLock;
    std::shared_ptr<const SchoolLists> m_lists = std::make_shared<SchoolLists>();
};

}  // namespace kuralim::server
