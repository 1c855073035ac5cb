#include <gtest/gtest.h>

#include <csignal>

#include <QStandardPaths>
#include <filesystem>

#include "base/bytes.h"
#include "base/files.h"
#include "desktop/application.h"
#include "desktop/window_link.h"
#include "kit/places.h"
#include "kit/qt/virtual_desktop.h"
#include "pictures/qt_text.h"

namespace kuralim::desktop {
namespace {

class Windows : public testing::Test {
protected:
    kit::DesktopProgram Start(const QString& windowClass, const QString& caption, const QString& how = {}) {
        return screen.Start(ToQtPath(kit::BuildFolder() / "tests/window_probe"), {windowClass, caption, how},
                            pc.home.Root(), pc.temp.Root());
    }

    const kit::TestPc pc;
    kit::VirtualDesktop screen;
};

TEST_F(Windows, ACommandArrivesInsideAModalDialogAndAKilledProgramIsNoWindow) {
    kit::DesktopProgram program = Start("Probe", "データベース名：理科");
    screen.Window("データベース名：*").Click("たずねる");
    screen.Window("確認").WaitForText("いいよね？").Screenshot("question");

    const std::optional<RemoteWindow> window = FindWindowByCaptionPrefix("データベース名：");
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->Post(1015, 1));
    screen.Window("データベース名：理科").WaitForText("command 1015, value 1");
    EXPECT_TRUE(screen.HasWindow("確認"));
    EXPECT_TRUE(IsInstanceRunning("Probe"));

    program.Signal(SIGKILL);
    program.WaitForExit();
    EXPECT_FALSE(window->Send(1014));
    EXPECT_FALSE(FindWindowByClass("Probe"));
    EXPECT_FALSE(IsInstanceRunning("Probe"));
}

TEST_F(Windows, ASecondStartRaisesTheFirst) {
    Start("Probe", "はじめの窓");
    screen.Window("はじめの窓").WaitUntilActive();
    Start("Other", "べつの窓");
    screen.Window("べつの窓").WaitUntilActive();

    EXPECT_EQ(Start("Probe", "二つめの窓").WaitForExit(), 0);
    screen.Window("はじめの窓").WaitUntilActive();
}

TEST_F(Windows, TerminationRunsTheHandlerAndCancelsDialogs) {
    kit::DesktopProgram program = Start("Probe", "窓");
    screen.Window("窓").Click("たずねる");
    screen.Window("確認");

    program.Signal(SIGTERM);
    EXPECT_EQ(program.WaitForExit(), 0);
    EXPECT_TRUE(IsFile(pc.temp / "farewell"));
}

TEST_F(Windows, TerminationEndsAProgramStillAskingBeforeItsEventLoop) {
    kit::DesktopProgram program = Start("Probe", "窓", "ask-first");
    screen.Window("はじめに");

    program.Signal(SIGTERM);
    EXPECT_EQ(program.WaitForExit(), 0);
    EXPECT_TRUE(IsFile(pc.temp / "farewell"));
}

// On a loaded machine the window manager may still be starting when the first program shows its window: one that asks
// to be shown while openbox takes in the windows already there never comes up.
TEST(WindowManagerStart, AProgramStartedWhileTheWindowManagerStallsInItsStartComesToTheFront) {
    const kit::TestPc pc;
    const std::string openbox = QStandardPaths::findExecutable("openbox").toStdString();
    ASSERT_FALSE(openbox.empty());
    // Stopped for a while as soon as it names its check window, before it takes in the windows already there.
    const kit::ScratchFolder stalling;
    const Path stalled =
        stalling.Put("openbox", ToBytes("#!/bin/sh\n\"" + openbox + "\" \"$@\" &\nmanager=$!\n" +
                                        "until xprop -root _NET_SUPPORTING_WM_CHECK | grep -q '#'; do :; done\n" +
                                        "kill -STOP $manager; sleep 1; kill -CONT $manager; wait $manager\n"));
    std::filesystem::permissions(stalled.Native(), std::filesystem::perms::owner_all);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", ToQtPath(stalling.Root()).toUtf8() + ":" + path);
    kit::VirtualDesktop screen;
    qputenv("PATH", path);

    screen.Start(ToQtPath(kit::BuildFolder() / "tests/window_probe"), {"Probe", "窓"}, pc.home.Root(), pc.temp.Root());
    screen.Window("窓").WaitUntilActive().Click("たずねる");
    screen.Window("確認").WaitForText("いいよね？");
}

}  // namespace
}  // namespace kuralim::desktop
