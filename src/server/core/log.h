#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <new>
#include <optional>
#include <type_traits>

#include "base/clock.h"
#include "base/file.h"
#include "base/format.h"

namespace kuralim::server {

/// The categories of the debug log, as [System] Debug numbers them.
enum class Trace {
    Socket = 1,
    Command = 2,
    MailSend = 3,
    BoardSend = 7,
    BoardList = 8,
    BoardReceive = 11,
    Session = 12,
    Maintenance = 13,
    DatabasePut = 14,
    DatabaseRecord = 15,
    Roster = 17,
    Record = 18,
    PageStore = 19,
    Map = 23,
    Repair = 24,
};

/// The categories of the event log.
enum class EventKind { Server = 0, Login = 1, Mail = 2, Board = 3, Database = 4 };

enum class LogLevel { Error = 0, Flow = 1, Data = 2, Detail = 3, Dump = 5 };

/// The class-number of the user whom this thread serves, or 0. Every log line carries it.
inline thread_local std::uint32_t user_class_tls = 0;

/// A text file for each day, with a level for each category. Writes nothing until it is opened, which must happen
/// before other threads use it; from then on it is safe from any thread.
class log {
public:
    explicit log(const Clock& clock = SystemClock()) : m_clock(clock) { m_levels.fill(kOff); }

    void set_prefix(Sjis prefix) { m_prefix = std::move(prefix); }
    /// `levels` is "all", "all:3" or a list such as "1:3,2:2". Falls back to standard error.
    void open(const Path& folder, const Sjis& levels);

    template <class Category>
    bool enabled(Category category, LogLevel level) const {
        return m_levels[static_cast<std::size_t>(category)] >= static_cast<int>(level);
    }

    /// One line. Line ends inside the message become blanks, so that no client can forge a record.
    void write(const Sjis& message);
    /// Brings what was written since the last call to the disk.
    void flush();

private:
    static constexpr int kOff = -1;

    void open_daily_file(const LocalTime& now);

    const Clock& m_clock;
    Sjis m_prefix;
    std::array<int, 100> m_levels = {};

    std::mutex log_lock;  ///< Guards the members below.
    Path m_folder;        ///< Empty while the log goes to standard error.
    File m_file;
    std::optional<std::array<int, 3>> m_day;  ///< Year, month and day of the open file.
    bool m_dirty = false;
};

/// A trace line that finds no memory is left out: it comes from destructors and from the ends of sessions already
/// short of memory, where a throw would end the server. An event's line is not: what it records is not done without it.
template <class Category, class... Arguments>
void logmsg(log& target, Category category, LogLevel level, const char* format, const Arguments&... arguments) {
    if (!target.enabled(category, level)) {
        return;
    }
    if constexpr (std::is_same_v<Category, Trace>) {
        try {
            target.write(Format(Sjis::FromUtf8(format), arguments...));
        } catch (const std::bad_alloc&) {
            // Only the trace misses it.
        }
    } else {
        target.write(Format(Sjis::FromUtf8(format), arguments...));
    }
}

/// A line for whoever watches the service: standard output, or standard error for trouble.
void console_line(const Sjis& text);
void console_error(const Sjis& text);

/// Tells the administrator, on standard error.
void admin_message(const Sjis& text);

/// What the administrator is told when the server cannot go on.
struct Fatal {
    Sjis message;
    /// The file or folder at fault and why, on a line after the message, which stays as it always was.
    Sjis detail;
};

/// Why the server cannot use a file or folder as `access` (R_OK, W_OK, X_OK) says, with its owner and mode where
/// those are the cause; empty when it can. After a restore that lost the owners, this is what explains a message.
Sjis access_problem(const Path& path, int access);

}  // namespace kuralim::server
