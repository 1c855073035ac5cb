#pragma once

#include <QApplication>
#include <QStringList>
#include <functional>
#include <memory>

namespace kuralim::desktop {

/// Japanese standard buttons and the shared look with its font. `Application` does this by itself, and keeps the
/// picture threads (image_workers.h); code that makes its own QApplication calls both once.
void SetUpDesktop();

/// The base of every window program. The program folder and TEMP are those of base/places.h.
class Application : public QApplication {
public:
    /// `programName` is the executable's name, such as "KRDESK".
    Application(int& argc, char** argv, const QString& programName);
    ~Application() override;

    /// The command line without the program's own name.
    static QStringList Arguments();

    /// Makes this process the only one of its kind on this PC (one TEMP is one PC) until it ends. When another holds
    /// the claim, raises that one's window of class `windowClass`, if it has one yet, and returns false.
    [[nodiscard]] bool ClaimSingleInstance(const QString& windowClass);

    /// `handler` runs on the window thread at SIGTERM, SIGINT or SIGHUP, and must not wait for the user. Afterwards,
    /// with or without a handler, every open dialog is cancelled and `exec` returns 0, also when it begins later.
    void OnTerminate(std::function<void()> handler);

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

/// Whether a process on this PC holds the claim of `Application::ClaimSingleInstance`, with or without a window.
bool IsInstanceRunning(const QString& windowClass);

/// Shows the wait cursor while it lives. Message boxes shown meanwhile get the arrow.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace kuralim::desktop
