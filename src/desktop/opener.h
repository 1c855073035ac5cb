#pragma once

#include <functional>

#include "base/path.h"
#include "base/process.h"

class QObject;

// The only way from Kuralim to the desktop's own programs. Nothing here goes through a shell.
namespace kuralim::desktop {

enum class OpenResult {
    Started,
    Refused,    ///< By its name or its content the file is a program, a script or an installer.
    NoProgram,  ///< Its type is unknown, or the desktop has no opener.
};

/// Opens a document with its usual program, without waiting. If that fails later, `onFailure` runs from the event
/// loop, unless `context` is gone by then.
OpenResult OpenDocument(const Path& path, QObject* context = nullptr, std::function<void()> onFailure = {});

/// The same for an "http://" or "ftp://" address, in any case; all others are refused.
OpenResult OpenWebAddress(const Sjis& address, QObject* context = nullptr, std::function<void()> onFailure = {});

/// Starts a command that the administrator configured, with `file` as one further argument.
Result<Process> StartConfiguredProgram(const Sjis& command, const Path& file);

/// Waits for a program to end. Meanwhile our windows repaint, but take no input.
int WaitForProgram(Process& process);

}  // namespace kuralim::desktop
