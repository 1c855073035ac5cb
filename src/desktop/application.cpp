#include "desktop/application.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QLibraryInfo>
#include <QLocale>
#include <QSocketNotifier>
#include <QTranslator>
#include <csignal>
#include <optional>

#include "base/locks.h"
#include "desktop/accessible_menus.h"
#include "desktop/look.h"
#include "desktop/window_link.h"
#include "imaging/pictures/qt_text.h"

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

Result<FileLock> TryClaim(const QString& windowClass) {
    return FileLock::TryAcquire(WindowRegistryFolder() / ToPath(windowClass + ".lock"));
}

bool IsHeldElsewhere(const Result<FileLock>& claim) {
    return claim.Error().Code() == EWOULDBLOCK;
}

}  // namespace

void SetUpDesktop() {
    ExposePopupMenus();
    // Menus stay in their windows. Looking for the desktop's own menu bar would also slow every start down.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    auto* translator = new QTranslator(qApp);
    if (translator->load("qtbase_ja", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    }
    ApplyLook();
}

struct Application::Parts {
    QSocketNotifier termination{TerminationEvent(), QSocketNotifier::Read};
    std::function<void()> onTerminate;
    std::optional<FileLock> claim;
};

Application::Application(int& argc, char** argv, const QString& programName)
    : QApplication(argc, argv), m_parts(std::make_unique<Parts>()) {
    setApplicationName(programName);
    SetUpDesktop();
    connect(&m_parts->termination, &QSocketNotifier::activated, this, [this] {
        m_parts->termination.setEnabled(false);
        if (m_parts->onTerminate) {
            m_parts->onTerminate();
        }
        exit(0);
    });
    CatchTerminationSignals();
}

Application::~Application() = default;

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
