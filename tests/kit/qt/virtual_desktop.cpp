#include "kit/qt/virtual_desktop.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <stdexcept>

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

QProcessEnvironment DesktopEnvironment(const QString& runtimeFolder) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* ofTheRealDesktop :
         {"DISPLAY", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS", "QT_IM_MODULE", "XMODIFIERS"}) {
        environment.remove(ofTheRealDesktop);
    }
    environment.insert("XDG_RUNTIME_DIR", runtimeFolder);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("QT_XCB_GL_INTEGRATION", "none");
    environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    environment.insert("GSETTINGS_BACKEND", "memory");
    environment.insert("LC_ALL", "C.UTF-8");
    return environment;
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

struct VirtualDesktop::Bridge {
    QTemporaryDir runtimeFolder;
    QProcess process;
};

VirtualDesktop::VirtualDesktop(QSize screen, WindowManager manager) : m_bridge(std::make_unique<Bridge>()) {
    QProcess& process = m_bridge->process;
    process.setProcessEnvironment(DesktopEnvironment(m_bridge->runtimeFolder.path()));
    // Programs scaled by Qt see the screen that many times smaller, so the screen grows to keep their room.
    bool scaled = false;
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&scaled);
    if (scaled && scale > 1) {
        screen = (QSizeF(screen) * scale).toSize();
    }
    process.start("dbus-run-session",
                  {"--", kSystemPython, ToQtPath(SourceFolder() / "tests/kit/qt/desktop_bridge.py"),
                   QString("%1x%2").arg(screen.width()).arg(screen.height()), ManagerName(manager)});
    if (!process.waitForStarted(kAnswerTimeMs)) {
        throw std::runtime_error("dbus-run-session does not start");
    }
}

VirtualDesktop::~VirtualDesktop() {
    m_bridge->process.closeWriteChannel();
    m_bridge->process.waitForFinished(kAnswerTimeMs);
}

QJsonValue VirtualDesktop::Ask(const QString& step, QJsonObject arguments) {
    QProcess& process = m_bridge->process;
    arguments["step"] = step;
    const QByteArray request = QJsonDocument(arguments).toJson(QJsonDocument::Compact) + '\n';
    process.write(request);

    QJsonObject answer{{"error", "the virtual desktop does not answer"}};
    while (process.canReadLine() || process.waitForReadyRead(kAnswerTimeMs)) {
        // The daemons of the bus write greetings to the same pipe.
        if (const QByteArray line = process.canReadLine() ? process.readLine() : QByteArray(); line.startsWith('{')) {
            answer = QJsonDocument::fromJson(line).object();
            break;
        }
    }
    if (answer.contains("error")) {
        const QByteArray report = request + answer["error"].toString().toUtf8() + "\nOutput of the programs:\n" +
                                  process.readAllStandardError();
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
