#include "desktop/window_link.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>

#include "base/descriptor.h"
#include "base/places.h"
#include "desktop/waiting.h"
#include "pictures/qt_text.h"

// Each linked window has two entries in the registry folder: the socket "<name>" and the card "<name>.card", which
// holds its class and caption, written as "<name>.new" and renamed. A name is "<time>-<process>". One connection
// carries one request; a sender that waits is answered with one byte.
namespace kuralim::desktop {
namespace {

using namespace std::chrono_literals;

constexpr char kCardSuffix[] = ".card";
constexpr char kDraftSuffix[] = ".new";
constexpr char kHoldCount[] = "kuralimCommandHolds";
constexpr auto kHoldRecheckTime = 10ms;
constexpr int kRequestArrivalMs = 2000;
constexpr auto kAppearanceCheckTime = 100ms;
constexpr int kAppearanceChecks = 50;

enum class Verb : std::int32_t { Raise, Close, Command, RaiseUnlessMinimised };

struct Request {
    Verb verb = Verb::Raise;
    std::int32_t id = 0;
    std::int32_t value = 0;
};

/// Binds or connects. The path goes through an open folder, because TEMP may be longer than a socket address can be.
Descriptor OpenSocket(const QString& entry, decltype(&::connect) attach) {
    const QFileInfo place(entry);
    const Descriptor folder(::open(QFile::encodeName(place.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "/proc/self/fd/%d/%s", folder.Number(),
                  QFile::encodeName(place.fileName()).constData());

    Descriptor socket(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (attach(socket.Number(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return {};
    }
    return socket;
}

Descriptor SendRequest(const QString& entry, const Request& request) {
    Descriptor connection = OpenSocket(entry, &::connect);
    if (!connection.IsOpen() || ::send(connection.Number(), &request, sizeof request, MSG_NOSIGNAL) != sizeof request) {
        return {};
    }
    return connection;
}

void RemoveEntry(const QString& entry) {
    QFile::remove(entry + kCardSuffix);
    QFile::remove(entry + kDraftSuffix);
    QFile::remove(entry);
}

/// Clears away the entries of a process that was killed.
bool IsAlive(const QString& entry) {
    if (OpenSocket(entry, &::connect).IsOpen() || errno == EAGAIN) {
        return true;
    }
    if (errno == ECONNREFUSED || errno == ENOENT) {
        RemoveEntry(entry);
    }
    return false;
}

std::optional<RemoteWindow> FindWindow(const std::function<bool(const QString&, const QString&)>& matches) {
    const Path folder = WindowRegistryFolder();
    if (folder.empty()) {
        return std::nullopt;
    }
    const QDir registry(ToQtPath(folder));
    const QStringList newestFirst =
        registry.entryList({QString("*") + kCardSuffix}, QDir::Files, QDir::Name | QDir::Reversed);
    for (const QString& name : newestFirst) {
        QFile card(registry.filePath(name));
        if (!card.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QString content = QString::fromUtf8(card.readAll());
        const QString caption = content.section('\n', 1);
        const QString entry = card.fileName().chopped(qstrlen(kCardSuffix));
        if (matches(content.section('\n', 0, 0), caption) && IsAlive(entry)) {
            return RemoteWindow(entry, caption);
        }
    }
    return std::nullopt;
}

/// Names sort by the time of opening. Empty without a registry.
QString NewEntry() {
    const Path folder = WindowRegistryFolder();
    if (folder.empty()) {
        return {};
    }
    const qlonglong ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return QString("%1/%2-%3")
        .arg(ToQtPath(folder), QString::number(ticks).rightJustified(20, '0'), QString::number(::getpid()));
}

void ChangeHoldCount(int change) {
    if (qApp != nullptr) {
        qApp->setProperty(kHoldCount, qApp->property(kHoldCount).toInt() + change);
    }
}

}  // namespace

void RemoveLeftWindowEntries() {
    // Never one that another user put in its place in a TEMP that users share, which WindowRegistryFolder refuses.
    const Path folder = WindowRegistryFolder();
    if (folder.empty()) {
        return;
    }
    const QDir registry(ToQtPath(folder));
    // Every part of an entry counts, for a kill may come between the socket and the card, or while the card is written.
    static const QRegularExpression kEntryPart(QRegularExpression::anchoredPattern(
        QString("([0-9]+)-([0-9]{1,9})(|%1|%2)")
            .arg(QRegularExpression::escape(kCardSuffix), QRegularExpression::escape(kDraftSuffix))));
    QSet<QString> left;
    // Sockets are system files to Qt.
    for (const QString& name : registry.entryList(QDir::Files | QDir::System)) {
        const QRegularExpressionMatch part = kEntryPart.match(name);
        if (!part.hasMatch()) {
            continue;
        }
        const pid_t process = part.captured(2).toInt();
        if (process > 0 && ::kill(process, 0) != 0 && errno == ESRCH) {
            left.insert(registry.filePath(part.captured(1) + '-' + part.captured(2)));
        }
    }
    // A number that is gone here may still listen from another process namespace, which IsAlive asks.
    for (const QString& entry : left) {
        IsAlive(entry);
    }
}

Path WindowRegistryFolder() {
    return OwnTempFolder(".windows");
}

class WindowLink::Listener : public QObject {
public:
    Listener(QWidget& window, QString windowClass, Handler handler)
        : m_window(window),
          m_windowClass(std::move(windowClass)),
          m_handler(std::move(handler)),
          m_entry(NewEntry()),
          m_socket(m_entry.isEmpty() ? Descriptor() : OpenSocket(m_entry, &::bind)) {
        if (!m_socket.IsOpen() || ::listen(m_socket.Number(), SOMAXCONN) != 0) {
            qWarning("Other programs cannot reach this window: %s is not usable", qUtf8Printable(m_entry));
            return;
        }
        m_notifier.emplace(m_socket.Number(), QSocketNotifier::Read);
        connect(&*m_notifier, &QSocketNotifier::activated, this, [this] { AcceptRequests(); });
        m_window.installEventFilter(this);
        WriteCard();
    }

    ~Listener() override {
        if (!m_entry.isEmpty()) {
            RemoveEntry(m_entry);
        }
    }

    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::WindowTitleChange) {
            WriteCard();
        }
        return false;
    }

private:
    struct Pending {
        Request request;
        Descriptor connection;
    };

    /// Not synced to the disk: a card means nothing after a restart.
    void WriteCard() {
        const QByteArray draftName = QFile::encodeName(m_entry + kDraftSuffix);
        const QByteArray content = (m_windowClass + '\n' + m_window.windowTitle()).toUtf8();
        // Made new, so that nothing put under its name, such as a link to a file elsewhere, is written through.
        const auto make = [&] {
            return Descriptor(
                ::open(draftName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        };
        Descriptor draft = make();
        if (!draft.IsOpen() && errno == EEXIST && ::unlink(draftName.constData()) == 0) {
            draft = make();
        }
        const bool written =
            draft.IsOpen() && ::write(draft.Number(), content.constData(), content.size()) == content.size();
        if (draft.IsOpen() && (!written || std::rename(draftName.constData(),
                                                       QFile::encodeName(m_entry + kCardSuffix).constData()) != 0)) {
            ::unlink(draftName.constData());
        }
    }

    void AcceptRequests() {
        while (true) {
            Descriptor connection(::accept4(m_socket.Number(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!connection.IsOpen()) {
                return;
            }
            // A sender writes or hangs up straight after connecting. Waiting for that here keeps requests in order.
            pollfd readable{connection.Number(), POLLIN, 0};
            ::poll(&readable, 1, kRequestArrivalMs);
            Request request;
            if (::recv(connection.Number(), &request, sizeof request, MSG_DONTWAIT) == sizeof request) {
                m_pending.push_back({request, std::move(connection)});
                DeliverLater(0ms);
            }
        }
    }

    void DeliverLater(std::chrono::milliseconds delay) {
        QTimer::singleShot(delay, this, [this] { DeliverOldest(); });
    }

    void DeliverOldest() {
        if (CommandHold::IsActive()) {
            DeliverLater(kHoldRecheckTime);
            return;
        }
        const Pending pending = std::move(m_pending.front());
        m_pending.pop_front();
        Perform(pending.request);  // may destroy this listener
        const char done = 1;
        ::send(pending.connection.Number(), &done, sizeof done, MSG_NOSIGNAL | MSG_DONTWAIT);
    }

    void Perform(const Request& request) {
        switch (request.verb) {
        case Verb::Raise: BringToFront(m_window); break;
        case Verb::RaiseUnlessMinimised:
            if (!m_window.isMinimized()) {
                BringToFront(m_window);
            }
            break;
        case Verb::Close: m_window.close(); break;
        case Verb::Command:
            if (const Handler handler = m_handler) {
                handler({request.id, request.value});
            }
            break;
        }
    }

    QWidget& m_window;
    QString m_windowClass;
    Handler m_handler;
    QString m_entry;
    Descriptor m_socket;
    std::optional<QSocketNotifier> m_notifier;
    std::deque<Pending> m_pending;
};

WindowLink::WindowLink(QWidget& window, const QString& windowClass, Handler handler)
    : m_listener(std::make_unique<Listener>(window, windowClass, std::move(handler))) {}

WindowLink::~WindowLink() = default;

CommandHold::CommandHold() {
    ChangeHoldCount(1);
}

CommandHold::~CommandHold() {
    ChangeHoldCount(-1);
}

bool CommandHold::IsActive() {
    return qApp != nullptr && qApp->property(kHoldCount).toInt() > 0;
}

bool RemoteWindow::Raise() const {
    return SendRequest(m_entry, {Verb::Raise}).IsOpen();
}

bool RemoteWindow::RaiseUnlessMinimised() const {
    return SendRequest(m_entry, {Verb::RaiseUnlessMinimised}).IsOpen();
}

bool RemoteWindow::RequestClose() const {
    return SendRequest(m_entry, {Verb::Close}).IsOpen();
}

bool RemoteWindow::Post(int id, int value) const {
    return SendRequest(m_entry, {Verb::Command, id, value}).IsOpen();
}

bool RemoteWindow::Send(int id, int value) const {
    const Descriptor connection = SendRequest(m_entry, {Verb::Command, id, value});
    if (!connection.IsOpen()) {
        return false;
    }
    WaitUntilReadable(connection.Number());
    char done = 0;
    return ::recv(connection.Number(), &done, sizeof done, MSG_DONTWAIT) == sizeof done;
}

std::optional<RemoteWindow> FindWindowByClass(const QString& windowClass) {
    return FindWindow([&](const QString& itsClass, const QString&) { return itsClass == windowClass; });
}

std::optional<RemoteWindow> FindWindowByCaption(const QString& caption) {
    return FindWindow([&](const QString&, const QString& itsCaption) { return itsCaption == caption; });
}

std::optional<RemoteWindow> FindWindowByCaptionPrefix(const QString& prefix) {
    return FindWindow([&](const QString&, const QString& itsCaption) { return itsCaption.startsWith(prefix); });
}

void RaiseWhenItAppears(const QString& windowClass) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, windowClass, checksLeft = kAppearanceChecks]() mutable {
        const std::optional<RemoteWindow> window = FindWindowByClass(windowClass);
        if ((window && window->Raise()) || --checksLeft == 0) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(kAppearanceCheckTime);
}

void BringToFront(QWidget& window) {
    for (QWidget* front : {&window, QApplication::activeModalWidget()}) {
        if (front != nullptr) {
            front->setWindowState(front->windowState() & ~Qt::WindowMinimized);
            front->raise();
            front->activateWindow();
        }
    }
}

}  // namespace kuralim::desktop
