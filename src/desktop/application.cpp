#include "desktop/application.h"

#include <fontconfig/fontconfig.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QFontDatabase>
#include <QLocale>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "base/cp932.h"
#include "base/locks.h"
#include "base/own_files.h"
#include "base/places.h"
#include "base/profile.h"
#include "desktop/accessible_menus.h"
#include "desktop/image_workers.h"
#include "desktop/look.h"
#include "desktop/mascot_box.h"
#include "desktop/qt_japanese.h"
#include "desktop/screen_fit.h"
#include "desktop/window_link.h"
#include "desktop/xlib_locale.h"
#include "formats/hand_edited_files.h"
#include "pictures/qt_text.h"

namespace kuralim::desktop {
namespace {

/// Lives as long as the process, because a signal handler can be given no context.
int TerminationEvent() {
    static const int descriptor = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return descriptor;
}

void CatchTerminationSignals() {
    struct sigaction action {};
    action.sa_handler = [](int) { ::eventfd_write(TerminationEvent(), 1); };
    // A second signal ends even a program that is stuck.
    action.sa_flags = static_cast<int>(SA_RESTART | SA_RESETHAND);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
}

/// Whether a warm-up of the start found no thread to start.
std::atomic<bool> noThreadAtStart = false;

/// Work done early on the side only to be ready sooner. Where no thread can start, it is not: Qt does it later, as
/// it needs it, on the window thread.
template <typename Work>
std::jthread WarmUp(Work work) {
    try {
        return std::jthread(std::move(work));
    } catch (const std::system_error&) {
        noThreadAtStart = true;
        return {};
    }
}

/// On X, Qt reads the window system's events and reaches the session bus on threads of its own: where one of them
/// cannot start, the windows are never drawn nor answer, or the first accessible name waits for ever. Qt tells such
/// a thread only in its log. So until the program has started, a thread of Qt's that cannot start ends it, with no
/// work yet to lose; afterwards it is only told, as before.
struct StartWatch {
    QtMessageHandler handlerBefore = nullptr;
    std::string programName;
    /// Before Qt knows its platform, as where the reader of the window system's events fails, it is looked at once
    /// QApplication is made.
    std::atomic<bool> failed = false;
    /// Qt's own is read on other threads as it is set, and after it is gone.
    std::atomic<bool> onX = false;
    std::atomic<bool> busReached = false;
    bool windowShown = false;
    /// Read on every thread: once over, the watch only hands on.
    std::atomic<bool> over = false;
};

/// Never destroyed: it stays in the chain of handlers, which threads may still call as the process ends.
StartWatch& Watch() {
    static auto* watch = new StartWatch;
    return *watch;
}

bool OnX() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

[[noreturn]] void EndForWantOfThreads() {
    // Two threads may find it at once; one line is enough.
    static std::mutex ending;
    ending.lock();
    std::fprintf(stderr, "%s: no thread can start, for want of memory or of threads: the windows cannot be shown\n",
                 Watch().programName.c_str());
    std::_Exit(EXIT_FAILURE);
}

void WatchThreadStarts(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!Watch().over && TellsAThreadNotStarted(message)) {
        Watch().failed = true;
        if (Watch().onX) {
            EndForWantOfThreads();
        }
    }
    if (Watch().handlerBefore != nullptr) {
        Watch().handlerBefore(type, context, message);
    }
}

/// On the window thread.
void EndWatchOnceStarted() {
    StartWatch& watch = Watch();
    // It stays in the chain and only hands on: taking it out would mean putting back what it found, and for that
    // moment a handler put over it since, on any thread, would hear nothing, or one put on top meanwhile be lost.
    if (watch.windowShown && watch.busReached) {
        watch.over = true;
    }
}

/// The first window shown, on the window thread.
class FirstWindowShown : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
            Watch().windowShown = true;
            EndWatchOnceStarted();
            deleteLater();
        }
        return false;
    }
};

/// Reading the system's font settings takes about as long as starting Qt, so the first call begins it on the side.
std::jthread& FontSettingsReader() {
    static std::jthread reader = WarmUp(FcInit);
    return reader;
}

/// The converters are opened as the program starts; their first use, and the locale's, come here while Qt starts.
void BeginOpeningConverters() {
    static const std::jthread opener = WarmUp([loadLocale = WindowSystemLocaleLoader()] {
        Cp932ToUnicode(0x82A0);
        UnicodeToCp932(U'\u3042');
        if (loadLocale) {
            loadLocale();
        }
    });
}

/// Passes `argc` on to the base class, the only way to do something before that is made.
int& BeginReadingFontSettings(int& argc, const QString& programName) {
    ShareThreadHeaps();
    CheckHandEditedFiles();
    // Before Qt starts the reader of the window system's events; once, for the process's first start.
    [[maybe_unused]] static const bool watching = [&programName] {
        Watch().programName = programName.toStdString();
        Watch().handlerBefore = qInstallMessageHandler(WatchThreadStarts);
        return true;
    }();
    // As QCoreApplication will, but before the threads that read the locale start.
    std::setlocale(LC_ALL, "");
    FontSettingsReader();
    BeginOpeningConverters();
    return argc;
}

/// Qt would not wait for the reader, but read the settings once more.
void FinishReadingFontSettings() {
    if (FontSettingsReader().joinable()) {
        FontSettingsReader().join();
    }
}

Result<FileLock> TryClaim(const QString& windowClass) {
    const Path registry = WindowRegistryFolder();
    return registry.empty() ? Status::Error(ENOENT) : FileLock::TryAcquire(registry / ToPath(windowClass + ".lock"));
}

/// Without a window manager nothing gives a program's first window the keyboard: keys typed into it would go to
/// whatever lies under the pointer. A window manager, which frames the window, gives it itself and is not asked.
/// Only until the program first has the keyboard, so that a later window takes it from no other program.
class FirstWindowTakesKeyboard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (QApplication::activeWindow() != nullptr) {
            deleteLater();
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        // Once painted, when a window manager has put its frame around it.
        if (event->type() != QEvent::Paint || widget == nullptr || !widget->isWindow() ||
            widget->parentWidget() != nullptr || widget->windowType() == Qt::Popup ||
            widget->windowType() == Qt::ToolTip || widget->testAttribute(Qt::WA_ShowWithoutActivating)) {
            return false;
        }
        if (widget->frameGeometry().size() == widget->size()) {
            QPointer<QWidget> window = widget;
            QTimer::singleShot(0, widget, [window] {
                if (window != nullptr && window->isVisible() && QApplication::activeWindow() == nullptr) {
                    window->activateWindow();
                }
            });
        }
        return false;
    }
};

bool IsHeldElsewhere(const Result<FileLock>& claim) {
    return claim.Error().Code() == EWOULDBLOCK;
}

}  // namespace

void SetUpDesktop() {
    ExposePopupMenus();
    // Menus stay in their windows. Looking for the desktop's own menu bar would also slow every start down.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    InstallQtJapanese();
    ApplyLook();
    CentreEveryDialog();
}

struct Application::Parts {
    QSocketNotifier termination{TerminationEvent(), QSocketNotifier::Read};
    std::function<void()> onTerminate;
    QTimer lateExit;
    std::optional<FileLock> claim;
    /// Lets Qt list the fonts while the program builds its window; the first text waits for it.
    std::jthread fontLister;
    /// The first accessible name waits for the session bus, for some milliseconds, unless it is already there.
    std::jthread busConnector;
};

Application::Application(int& argc, char** argv, const QString& programName)
    : QApplication(BeginReadingFontSettings(argc, programName), argv), m_parts(std::make_unique<Parts>()) {
    // Before the look, which needs no fonts yet, so that they are listed the sooner.
    FinishReadingFontSettings();
    Watch().onX = OnX();
    if (Watch().onX) {
        if (Watch().failed) {
            EndForWantOfThreads();
        }
        installEventFilter(new FirstWindowShown(this));
    } else {
        Watch().busReached = true;
        Watch().windowShown = true;
        EndWatchOnceStarted();
    }
    m_parts->fontLister = WarmUp([] { QFontDatabase::families(); });
    m_parts->busConnector = WarmUp([] {
        QDBusConnection::sessionBus();
        Watch().busReached = true;
        QMetaObject::invokeMethod(qApp, EndWatchOnceStarted, Qt::QueuedConnection);
    });
    // Qt's threads could not start either.
    if (noThreadAtStart && OnX()) {
        EndForWantOfThreads();
    }
    setApplicationName(programName);
    // What runs of the programs that were killed left in TEMP, such as the document of a print job, the socket of
    // its relay, a copy kept of the clipboard half written or the records of their windows.
    RemoveLeftFiles(TempFolder());
    if (const Path kept = OwnTempFolder("clipboard", false); !kept.empty()) {
        RemoveLeftFiles(kept);
    }
    RemoveLeftWindowEntries();
    SetUpDesktop();
    // Without one worker, the first large picture would never be drawn.
    if (!KeepImageWorkers() && Watch().onX) {
        EndForWantOfThreads();
    }
    installEventFilter(new FirstWindowTakesKeyboard(this));
    Profile::OnMisencodedSettings([](const std::string& message) {
        std::fputs(message.c_str(), stderr);
        // Whoever sits at a classroom PC sees no standard error.
        if (QThread::currentThread() == qApp->thread()) {
            ShowMessage(nullptr, "確認", QString::fromStdString(message));
        }
    });
    connect(&m_parts->termination, &QSocketNotifier::activated, this, [this] {
        m_parts->termination.setEnabled(false);
        if (m_parts->onTerminate) {
            m_parts->onTerminate();
        }
        exit(0);
        // Before the program's own event loop begins (a question at start, say), that loop would forget the exit
        // and run on without a window; so keep ending loops until it has ended.
        m_parts->lateExit.start();
    });
    m_parts->lateExit.setInterval(10);
    connect(&m_parts->lateExit, &QTimer::timeout, this, [] { exit(0); });
    connect(this, &QCoreApplication::aboutToQuit, &m_parts->lateExit, &QTimer::stop);
    CatchTerminationSignals();
}

Application::~Application() {
    if (const std::optional<int> code = EndOfRunCode()) {
        m_parts.reset();
        EndWhereWorkersAreMissing(*code);
    }
}

QStringList Application::Arguments() {
    return arguments().mid(1);
}

bool Application::ClaimSingleInstance(const QString& windowClass) {
    Result<FileLock> claim = TryClaim(windowClass);
    if (IsHeldElsewhere(claim)) {
        if (const std::optional<RemoteWindow> first = FindWindowByClass(windowClass)) {
            first->Raise();
        }
        return false;
    }
    // Without a usable TEMP there is no claim to hold. The program still starts, so that it can say what is wrong.
    if (claim) {
        m_parts->claim = *std::move(claim);
    }
    return true;
}

void Application::OnTerminate(std::function<void()> handler) {
    m_parts->onTerminate = std::move(handler);
}

bool IsInstanceRunning(const QString& windowClass) {
    return IsHeldElsewhere(TryClaim(windowClass));
}

WaitCursor::WaitCursor() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
    QGuiApplication::restoreOverrideCursor();
}

}  // namespace kuralim::desktop
