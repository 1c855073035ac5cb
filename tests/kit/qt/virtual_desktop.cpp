#include "kit/qt/virtual_desktop.h"

#include <poll.h>
#include <sys/socket.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <optional>
#include <stdexcept>

#include "base/descriptor.h"
#include "base/files.h"
#include "base/process.h"
#include "kit/places.h"
#include "kit/waiting.h"
#include "pictures/qt_text.h"

namespace kuralim::kit {
namespace {

/// The one that the distribution's pyatspi belongs to.
constexpr char kSystemPython[] = "/usr/bin/python3";
/// Longer than the bridge's own patience, so that its explanation arrives first.
constexpr int kAnswerTimeMs = 180'000;
constexpr int kRightButton = 3;

QJsonArray ToJson(QPoint point) {
    return {point.x(), point.y()};
}

/// Empty when screenshots are not wanted.
QString ScreenshotFile(const QString& name) {
    const QString folder = qEnvironmentVariable("KURALIM_SHOTS");
    return folder.isEmpty() ? QString() : QDir(folder).absoluteFilePath(name + ".png");
}

/// What the programs of the desktop must not take from the desktop that the tests run on, if any.
constexpr const char* kOfTheRealDesktop[] = {"DISPLAY", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS", "QT_IM_MODULE",
                                             "XMODIFIERS"};

std::map<std::string, std::string> DesktopEnvironment(const QString& runtimeFolder) {
    return {{"XDG_RUNTIME_DIR", runtimeFolder.toStdString()},
            {"QT_QPA_PLATFORM", "xcb"},
            {"QT_XCB_GL_INTEGRATION", "none"},
            {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"},
            {"GSETTINGS_BACKEND", "memory"},
            {"LC_ALL", "C.UTF-8"}};
}

QString ManagerName(VirtualDesktop::WindowManager manager) {
    switch (manager) {
    case VirtualDesktop::WindowManager::None: return "none";
    case VirtualDesktop::WindowManager::LateFrame: return "late-frame";
    case VirtualDesktop::WindowManager::Openbox: break;
    }
    return "openbox";
}

}  // namespace

// The bridge is started through our own Process, not QProcess: Qt starts a child inside the parent's memory, and the
// thread checker then takes the whole test for a child of a fork, missing its locks and stopping it at its next thread.
struct VirtualDesktop::Bridge {
    QTemporaryDir runtimeFolder;
    /// Both the bridge's standard input and output; a socket, so that a bridge that has gone cannot end the test
    /// with SIGPIPE.
    Descriptor channel;
    std::optional<Process> process;
    /// Of the answers, what has come after the last whole line.
    std::string unread;

    Path ProgramsOutput() const { return Path::FromUtf8(runtimeFolder.filePath("programs.out").toStdString()); }

    bool Send(const QByteArray& request) {
        for (qsizetype sent = 0; sent < request.size();) {
            const ssize_t written =
                ::send(channel.Number(), request.constData() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (written < 0 && errno != EINTR) {
                return false;
            }
            sent += std::max<ssize_t>(written, 0);
        }
        return true;
    }

    /// Nothing when no whole line comes within `patience` of the last byte, or the bridge has ended.
    std::optional<std::string> ReadLine(std::chrono::milliseconds patience) {
        for (;;) {
            if (const std::size_t end = unread.find('\n'); end != std::string::npos) {
                std::string line = unread.substr(0, end);
                unread.erase(0, end + 1);
                return line;
            }
            pollfd waiting{.fd = channel.Number(), .events = POLLIN, .revents = 0};
            const int ready = ::poll(&waiting, 1, static_cast<int>(patience.count()));
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready <= 0) {
                return std::nullopt;
            }
            char buffer[4096];
            const ssize_t received = ::recv(channel.Number(), buffer, sizeof buffer, 0);
            if (received < 0 && errno == EINTR) {
                continue;
            }
            if (received <= 0) {
                return std::nullopt;
            }
            unread.append(buffer, received);
        }
    }
};

VirtualDesktop::VirtualDesktop(QSize screen, WindowManager manager) : m_bridge(std::make_unique<Bridge>()) {
    // Programs scaled by Qt see the screen that many times smaller, so the screen grows to keep their room.
    bool scaled = false;
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&scaled);
    if (scaled && scale > 1) {
        screen = (QSizeF(screen) * scale).toSize();
    }
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        throw std::runtime_error("no socket for the virtual desktop");
    }
    m_bridge->channel = Descriptor(ends[0]);
    const Descriptor bridgeEnd(ends[1]);
    std::vector<std::string> command;
    for (const char* variable : kOfTheRealDesktop) {
        command.insert(command.end(), {"-u", variable});
    }
    command.insert(
        command.end(),
        {"dbus-run-session", "--", kSystemPython, (SourceFolder() / "tests/kit/qt/desktop_bridge.py").Native(),
         QString("%1x%2").arg(screen.width()).arg(screen.height()).toStdString(), ManagerName(manager).toStdString()});
    Result<Process> started = Process::Start("env", command,
                                             {.environment = DesktopEnvironment(m_bridge->runtimeFolder.path()),
                                              .output = m_bridge->ProgramsOutput(),
                                              .input = bridgeEnd.Number(),
                                              .answers = bridgeEnd.Number()});
    if (!started) {
        throw std::runtime_error("dbus-run-session does not start");
    }
    m_bridge->process = std::move(*started);
}

VirtualDesktop::~VirtualDesktop() {
    // The end of its requests ends the bridge and all that it started.
    m_bridge->channel.Close();
    if (!m_bridge->process->WaitFor(std::chrono::milliseconds(kAnswerTimeMs))) {
        m_bridge->process->Kill();
        m_bridge->process->Wait();
    }
}

QJsonValue VirtualDesktop::Ask(const QString& step, QJsonObject arguments) {
    arguments["step"] = step;
    const QByteArray request = QJsonDocument(arguments).toJson(QJsonDocument::Compact) + '\n';

    QJsonObject answer{{"error", "the virtual desktop does not answer"}};
    if (m_bridge->Send(request)) {
        // The daemons of the bus may write greetings to the same channel.
        while (const std::optional<std::string> line = m_bridge->ReadLine(std::chrono::milliseconds(kAnswerTimeMs))) {
            if (line->starts_with('{')) {
                answer = QJsonDocument::fromJson(QByteArray::fromStdString(*line)).object();
                break;
            }
        }
    }
    if (answer.contains("error")) {
        const Result<Bytes> output = ReadFile(m_bridge->ProgramsOutput());
        const QByteArray report =
            request + answer["error"].toString().toUtf8() + "\nOutput of the programs:\n" +
            (output ? QByteArray(reinterpret_cast<const char*>(output->data()), static_cast<qsizetype>(output->size()))
                    : QByteArray());
        throw std::runtime_error(report.toStdString());
    }
    return answer["result"];
}

DesktopProgram VirtualDesktop::Start(const QString& program, const QStringList& arguments,
                                     const Environment& environment) {
    const QString file = QDir::isAbsolutePath(program) ? program : ToQtPath(BuiltProgram(ToSjis(program)));
    const QStringList command = QStringList{file} + arguments;
    QJsonObject variables;
    for (const auto& [name, value] : environment) {
        variables[name] = value;
    }
    return {*this,
            Ask("start", {{"command", QJsonArray::fromStringList(command)}, {"environment", variables}}).toInt()};
}

DesktopProgram VirtualDesktop::Start(const QString& program, const QStringList& arguments, const Path& home,
                                     const Path& temp) {
    return Start(program, arguments, {{"KURALIM_HOME", ToQtPath(home)}, {"TEMP", ToQtPath(temp)}});
}

DesktopWindow VirtualDesktop::Window(const QString& caption) {
    Ask("shown", {{"caption", caption}});
    return {*this, caption};
}

bool VirtualDesktop::HasWindow(const QString& caption) {
    return Ask("has_window", {{"caption", caption}}).toBool();
}

void VirtualDesktop::Screenshot(const QString& name) {
    if (const QString file = ScreenshotFile(name); !file.isEmpty()) {
        Ask("screenshot", {{"file", file}});
    }
}

int DesktopProgram::WaitForExit() {
    return m_desktop.Ask("exit_code", {{"process", m_processId}}).toInt();
}

void DesktopProgram::Signal(int signal) {
    m_desktop.Ask("signal", {{"process", m_processId}, {"number", signal}});
}

QJsonValue DesktopWindow::Ask(const QString& step, QJsonObject arguments) {
    arguments["caption"] = m_caption;
    return m_desktop.Ask(step, std::move(arguments));
}

DesktopWindow& DesktopWindow::Do(const QString& step, QJsonObject arguments) {
    Ask(step, std::move(arguments));
    return *this;
}

DesktopWindow& DesktopWindow::Click(const QString& name, const QString& heldKey) {
    return Do("click", {{"name", name}, {"held", heldKey}});
}

DesktopWindow& DesktopWindow::DoubleClick(const QString& name) {
    return Do("click", {{"name", name}, {"count", 2}});
}

DesktopWindow& DesktopWindow::RightClick(const QString& name) {
    return Do("click", {{"name", name}, {"button", kRightButton}});
}

DesktopWindow& DesktopWindow::ClickAt(const QString& name, QPoint point) {
    return Do("click", {{"name", name}, {"point", ToJson(point)}});
}

DesktopWindow& DesktopWindow::Hover(const QString& name, QPoint point) {
    return Do("hover", {{"name", name}, {"point", ToJson(point)}});
}

DesktopWindow& DesktopWindow::Drag(const QString& name, QPoint from, QPoint to) {
    return DragThrough(name, {from, to});
}

DesktopWindow& DesktopWindow::DragThrough(const QString& name, const QList<QPoint>& points) {
    QJsonArray path;
    for (const QPoint point : points) {
        path.append(ToJson(point));
    }
    return Do("drag", {{"name", name}, {"points", path}});
}

DesktopWindow& DesktopWindow::Enter(const QString& name, const QString& text) {
    return Do("enter", {{"name", name}, {"text", text}});
}

DesktopWindow& DesktopWindow::Choose(const QString& name, const QString& item) {
    return Do("choose", {{"name", name}, {"item", item}});
}

DesktopWindow& DesktopWindow::Menu(const QStringList& path) {
    return Do("menu", {{"path", QJsonArray::fromStringList(path)}});
}

DesktopWindow& DesktopWindow::Press(const QString& keys) {
    return Do("press", {{"keys", keys}});
}

DesktopWindow& DesktopWindow::Type(const QString& text) {
    return Do("type", {{"text", text}});
}

DesktopWindow& DesktopWindow::TypeKeys(const QString& text, std::chrono::milliseconds delay) {
    return Do("type_keys", {{"text", text}, {"delay", static_cast<qint64>(delay.count())}});
}

DesktopWindow& DesktopWindow::Close() {
    return Do("close");
}

DesktopWindow& DesktopWindow::Signal(int signal) {
    return Do("signal_owner", {{"number", signal}});
}

DesktopWindow& DesktopWindow::WaitUntilInputTaken() {
    return Do("taken");
}

DesktopWindow& DesktopWindow::WaitForText(const QString& part) {
    return Do("text", {{"part", part}});
}

DesktopWindow& DesktopWindow::WaitUntilSelected(const QString& name) {
    return Do("selected", {{"name", name}});
}

DesktopWindow& DesktopWindow::WaitUntilActive() {
    return Do("active");
}

void DesktopWindow::WaitUntilClosed() {
    Do("closed");
}

QString DesktopWindow::Text() {
    return Ask("text").toString();
}

DesktopWindow& DesktopWindow::WaitForKeyboard() {
    return Do("keyboard");
}

bool DesktopWindow::IsEnabled(const QString& name) {
    return Ask("enabled", {{"name", name}}).toBool();
}

QRect DesktopWindow::Geometry(const QString& name) {
    const QJsonArray numbers = Ask("geometry", {{"name", name}}).toArray();
    return {numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt()};
}

QRect DesktopWindow::ScreenArea() {
    const QJsonArray numbers = Ask("area").toArray();
    return {numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt()};
}

QRect DesktopWindow::FrameArea() {
    const QJsonArray numbers = Ask("area", {{"frame", true}}).toArray();
    return {numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt()};
}

DesktopWindow& DesktopWindow::Screenshot(const QString& name) {
    const QString file = ScreenshotFile(name);
    return file.isEmpty() ? *this : Do("screenshot", {{"file", file}});
}

QImage DesktopWindow::Grab(const QString& name) {
    const QTemporaryDir folder;
    const QString file = folder.filePath("grab.png");
    Do("screenshot", {{"file", file}});
    // The screenshot is in screen pixels; brought to the program's units, points mean the same as in clicks.
    const QRect whole = Geometry();
    const QImage window = QImage(file).scaled(whole.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return name.isEmpty() ? window : window.copy(Geometry(name).translated(-whole.topLeft()));
}

std::vector<KioskScreen> SmallKioskScreens() {
    std::vector<KioskScreen> screens;
    for (const QSize size : {QSize(640, 480), QSize(800, 600)}) {
        for (const auto manager : {VirtualDesktop::WindowManager::None, VirtualDesktop::WindowManager::Openbox}) {
            const QString managerName = manager == VirtualDesktop::WindowManager::None ? "bare" : "openbox";
            screens.push_back(
                {size, manager, QString("%1x%2-%3").arg(size.width()).arg(size.height()).arg(managerName)});
        }
    }
    return screens;
}

namespace {

testing::AssertionResult StandsInTheMiddle(DesktopWindow& window, const std::function<QRect()>& over, int pixels) {
    QPoint offset;
    // A window manager may still be putting its frame around the window, later on a loaded machine.
    const bool centred = WaitUntil(
        [&] {
            offset = window.FrameArea().center() - over().center();
            return std::abs(offset.x()) <= pixels && std::abs(offset.y()) <= pixels;
        },
        kPatience);
    if (centred) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "its middle lies " << offset.x() << ", " << offset.y() << " off";
}

}  // namespace

testing::AssertionResult StandsInTheMiddle(DesktopWindow& window, DesktopWindow& over, int pixels) {
    return StandsInTheMiddle(
        window, [&over] { return over.FrameArea(); }, pixels);
}

testing::AssertionResult StandsInTheMiddle(DesktopWindow& window, QSize screen, int pixels) {
    return StandsInTheMiddle(
        window, [screen] { return QRect(QPoint(), screen); }, pixels);
}

QStringList OutOfSight(DesktopWindow& window, const QStringList& controls, QSize screen) {
    QStringList hidden;
    const QRect shown = window.Geometry();
    if (!QRect(QPoint(), screen).contains(shown)) {
        hidden.append("");
    }
    for (const QString& control : controls) {
        if (!shown.contains(window.Geometry(control))) {
            hidden.append(control);
        }
    }
    return hidden;
}

}  // namespace kuralim::kit
