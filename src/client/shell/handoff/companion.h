#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/path.h"
#include "base/process.h"

class QSocketNotifier;

namespace kuralim::client {

/// The viewer or the editor: a program of its own, of which at most one runs on this PC. Nothing here waits for it,
/// but it is reaped as soon as it ends, on the window thread.
class Companion {
public:
    Companion(const Path& program, const char* windowClass);
    ~Companion();

    /// Starts it on `note`, which `arguments` name, and brings its window forward once that appears.
    bool Start(const Path& note, const std::vector<std::string>& arguments);

    /// Whether it has a window, or was just started and is about to show one.
    bool IsRunning();
    /// Brings it forward; false when it is not running.
    bool Raise();
    /// Asks it to close; false when it is not running.
    bool RequestClose();

    /// Says that it has sent a command and is thus past its start.
    void HeardFrom() { m_isStarting = false; }

    /// The note it was last started on.
    const Path& LastNote() const { return m_note; }
    /// The same while it may still use the note, else empty.
    Path OpenNote();

private:
    bool HasProcess() { return m_process && m_process->IsRunning(); }

    Path m_program;
    const char* m_windowClass;
    Path m_note;
    std::optional<Process> m_process;
    std::unique_ptr<QSocketNotifier> m_ended;
    bool m_isStarting = false;
};

}  // namespace kuralim::client
