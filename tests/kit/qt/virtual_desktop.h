#pragma once

#include <QImage>
#include <QJsonObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "base/path.h"

// Drives the real programs from outside, by the names on their screens:
//
//     VirtualDesktop desktop;
//     auto client = desktop.Start("KRDESK", {}, {{"KURALIM_HOME", home}, {"TEMP", temp}});
//     desktop.Window("クラリム").Click("始めよう");
//     desktop.Window("ヒント").WaitForText("ちがいます").Screenshot("wrong-password").Click("はい");
//
// Every step waits for its window and control. One that cannot be done throws, saying what the screen showed.
namespace kuralim::kit {

class VirtualDesktop;

/// A top-level window, named by its caption; "名前*" matches by prefix. Of several, the active one counts.
/// Controls, list cells, tabs and menu items are named by their accessible names, again with "*" for a prefix.
class DesktopWindow {
public:
    DesktopWindow(VirtualDesktop& desktop, QString caption) : m_desktop(desktop), m_caption(std::move(caption)) {}

    /// `heldKey` is "ctrl", "shift" or empty. `name` may be "list/cell" to look inside one control only.
    DesktopWindow& Click(const QString& name, const QString& heldKey = {});
    DesktopWindow& DoubleClick(const QString& name);
    DesktopWindow& RightClick(const QString& name);
    /// Points count from the control's top left corner.
    DesktopWindow& ClickAt(const QString& name, QPoint point);
    DesktopWindow& Hover(const QString& name, QPoint point);
    DesktopWindow& Drag(const QString& name, QPoint from, QPoint to);
    DesktopWindow& DragThrough(const QString& name, const QList<QPoint>& points);
    /// Replaces the text of an entry field.
    DesktopWindow& Enter(const QString& name, const QString& text);
    /// Picks an entry of a drop-down list.
    DesktopWindow& Choose(const QString& name, const QString& item);
    /// Walks down the menu bar: {"ファイル", "終わり"}.
    DesktopWindow& Menu(const QStringList& path);
    /// Keys as xdotool names them, separated by blanks: "ctrl+a Delete Return".
    DesktopWindow& Press(const QString& keys);
    /// Types into whatever has the focus.
    DesktopWindow& Type(const QString& text);
    /// Types key by key, `delay` apart, as a quick hand or a held key does. Each key that the keyboard lacks, as every
    /// Japanese one, changes the keyboard map, and a window manager then falls minutes behind: keep to ASCII here.
    DesktopWindow& TypeKeys(const QString& text, std::chrono::milliseconds delay);

    /// Asks the window to close, as the close button of its title bar or alt+F4 does.
    DesktopWindow& Close();

    /// Sends a signal to the program that the window belongs to.
    DesktopWindow& Signal(int signal);

    /// Until the program's window thread has handled every click and key sent to the window so far, whether it acted
    /// on them or dropped them. Moves the window a little and back meanwhile, so not for one that a window manager
    /// holds in place, as it does a full-screen one.
    DesktopWindow& WaitUntilInputTaken();
    DesktopWindow& WaitForText(const QString& part);
    DesktopWindow& WaitUntilSelected(const QString& name);
    DesktopWindow& WaitUntilActive();
    /// Until the X server sends the keys to the window; the other steps give it the focus first where it lacks it.
    DesktopWindow& WaitForKeyboard();
    void WaitUntilClosed();

    /// The names and texts of everything visible, and what drawn areas such as pages say, one a line.
    QString Text();
    bool IsEnabled(const QString& name);
    /// Where a control, or with an empty name the window, lies on the screen, in the program's units.
    QRect Geometry(const QString& name = {});
    /// Where the X server shows the window, frame left out, in X pixels. The program does not report it.
    QRect ScreenArea();
    /// The same with the window manager's frame, where there is one.
    QRect FrameArea();

    /// Saves the window as `<name>.png` in the folder $KURALIM_SHOTS. Does nothing when that is not set.
    DesktopWindow& Screenshot(const QString& name);
    /// What the window, or with a name that control of it, shows on the screen now, in the program's units.
    QImage Grab(const QString& name = {});

private:
    QJsonValue Ask(const QString& step, QJsonObject arguments = {});
    DesktopWindow& Do(const QString& step, QJsonObject arguments = {});

    VirtualDesktop& m_desktop;
    QString m_caption;
};

class DesktopProgram {
public:
    DesktopProgram(VirtualDesktop& desktop, int processId) : m_desktop(desktop), m_processId(processId) {}

    int ProcessId() const { return m_processId; }
    /// The exit code, or minus the signal that ended it.
    int WaitForExit();
    void Signal(int signal);

private:
    VirtualDesktop& m_desktop;
    int m_processId;
};

/// Of `controls`, those that do not lie wholly inside `window`; and "" first where the window does not lie wholly on a
/// screen of that size, in the program's units.
QStringList OutOfSight(DesktopWindow& window, const QStringList& controls, QSize screen);

/// A private X server with an accessibility bus and, unless asked not to, a window manager, so tests can run side by
/// side. Everything started on it, with whatever that starts in turn, ends with it.
class VirtualDesktop {
public:
    using Environment = std::map<QString, QString>;

    /// A classroom kiosk may run without one. `LateFrame` only frames windows, and a moment after they come up, as
    /// a busy window manager may: meanwhile a program measures a frame smaller than its window.
    enum class WindowManager { Openbox, None, LateFrame };

    /// `screen` is in the programs' units: under QT_SCALE_FACTOR the X screen is that much larger.
    explicit VirtualDesktop(QSize screen = {1280, 1024}, WindowManager manager = WindowManager::Openbox);
    ~VirtualDesktop();

    /// `program` is the name of one of ours, or an absolute path.
    DesktopProgram Start(const QString& program, const QStringList& arguments, const Environment& environment);
    /// The same, on the PC with this program folder and TEMP.
    DesktopProgram Start(const QString& program, const QStringList& arguments, const Path& home, const Path& temp);

    /// Waits for the window to show.
    DesktopWindow Window(const QString& caption);
    bool HasWindow(const QString& caption);

    /// The whole screen; see `DesktopWindow::Screenshot`.
    void Screenshot(const QString& name);

private:
    friend class DesktopWindow;
    friend class DesktopProgram;

    QJsonValue Ask(const QString& step, QJsonObject arguments);

    struct Bridge;
    std::unique_ptr<Bridge> m_bridge;
};

/// A small classroom screen, with or without a window manager, and its name, such as "640x480-bare".
struct KioskScreen {
    QSize size;
    VirtualDesktop::WindowManager manager;
    QString name;
};
/// 640 x 480 and 800 x 600, each bare and with openbox.
std::vector<KioskScreen> SmallKioskScreens();

/// Waits until the middle of `window`'s frame lies within `pixels` of the middle of `over`'s, in X pixels. False, with
/// how far off it lay, when it never does.
testing::AssertionResult StandsInTheMiddle(DesktopWindow& window, DesktopWindow& over, int pixels = 2);
/// The same for the middle of a screen of that size.
testing::AssertionResult StandsInTheMiddle(DesktopWindow& window, QSize screen, int pixels = 2);

}  // namespace kuralim::kit
