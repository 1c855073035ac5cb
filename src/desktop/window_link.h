#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "base/path.h"

class QWidget;

// How programs on one PC find each other's windows and pass them numbered commands. Window thread only.
namespace kuralim::desktop {

struct WindowCommand {
    int id = 0;
    int value = 0;
};

/// Makes `window` findable, under `windowClass` (may be empty) and its current title, for as long as the link lives.
/// Commands reach `handler` from the event loop, in the order sent, also while a modal dialog is open.
class WindowLink {
public:
    using Handler = std::function<void(const WindowCommand&)>;

    WindowLink(QWidget& window, const QString& windowClass, Handler handler = {});
    ~WindowLink();
    WindowLink(const WindowLink&) = delete;
    WindowLink& operator=(const WindowLink&) = delete;

private:
    class Listener;
    std::unique_ptr<Listener> m_listener;
};

/// While one lives, the commands for this process's windows wait. Held around an exchange with the server, so that a
/// handler never starts a second exchange inside the first.
class CommandHold {
public:
    CommandHold();
    ~CommandHold();
    CommandHold(const CommandHold&) = delete;
    CommandHold& operator=(const CommandHold&) = delete;

    /// For timers whose work must wait in the same way.
    static bool IsActive();
};

/// A window that was alive when it was found. Each operation returns false when it has gone since.
class RemoteWindow {
public:
    RemoteWindow(QString entry, QString caption) : m_entry(std::move(entry)), m_caption(std::move(caption)) {}

    const QString& Caption() const { return m_caption; }

    /// Restores the window and brings it, with its open dialogs, to the front.
    bool Raise() const;
    /// The same, but a window that the user has minimised stays so.
    bool RaiseUnlessMinimised() const;
    /// Acts like the window's close box.
    bool RequestClose() const;
    /// Returns at once.
    bool Post(int id, int value = 0) const;
    /// Returns when the window's handler has returned, however long that takes. Meanwhile this program repaints and
    /// receives commands but takes no input.
    bool Send(int id, int value = 0) const;

private:
    QString m_entry;
    QString m_caption;
};

/// Of several matching windows, these find the one that was opened last.
std::optional<RemoteWindow> FindWindowByClass(const QString& windowClass);
std::optional<RemoteWindow> FindWindowByCaption(const QString& caption);
std::optional<RemoteWindow> FindWindowByCaptionPrefix(const QString& prefix);

/// Raises the window of a program that was just started, if it appears within five seconds. Returns at once.
void RaiseWhenItAppears(const QString& windowClass);

/// `RemoteWindow::Raise` for a window of this process.
void BringToFront(QWidget& window);

/// Where this PC's windows and single-instance claims are recorded: OwnTempFolder's ".windows", so made when missing,
/// though TEMP itself is not. Empty where none can be had: then no window can be found or reached.
Path WindowRegistryFolder();

/// Removes the records of windows whose programs were killed, which could not remove their own: whatever of a
/// window's socket and card the kill left, a card half written included. Never those of a program that still runs.
void RemoveLeftWindowEntries();

}  // namespace kuralim::desktop
