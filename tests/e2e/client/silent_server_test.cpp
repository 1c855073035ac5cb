#include <gtest/gtest.h>
#include <signal.h>

#include "formats/tagged_record.h"
#include "kit/note_builder.h"
#include "kit/qt/classroom.h"
#include "kit/scripted_server.h"
#include "kit/waiting.h"

namespace kuralim {
namespace {

using namespace std::chrono_literals;

/// The client's bound for a silent server: the longest the server itself makes anyone wait, with room to spare. The
/// tests stop the classroom's clock and move it on, so that the bound passes without being waited out.
constexpr std::chrono::seconds kBound{90};
/// How far short of the bound the clock is moved to see that the pupil is not told yet; moved as far again, it stands
/// at the bound, where the pupil is told: so a bound a little longer fails as a shorter one does.
constexpr std::chrono::seconds kShort{1};

// The client waits for a silent server no longer than its bound, and the windows are served meanwhile: a server that
// comes back within it finishes the command, one that does not is a lost connection.
class SilentServer : public testing::TestWithParam<kit::VirtualDesktop::WindowManager>, protected kit::Classroom {
protected:
    void Freeze() { ASSERT_EQ(::kill(school.ServerProcessId(), SIGSTOP), 0); }
    void Thaw() { ASSERT_EQ(::kill(school.ServerProcessId(), SIGCONT), 0); }
    QString Shot(const QString& name) const {
        return GetParam() == kit::VirtualDesktop::WindowManager::None ? name + "-bare" : name;
    }

    kit::VirtualDesktop screen{{800, 600}, GetParam()};
};

TEST_P(SilentServer, TheWindowIsServedWhileTheServerIsSilentAndGivenUpOnAfterTheBound) {
    ASSERT_TRUE(school.Client().Set("Login", "AutoLoginMode", "2"));
    StartOn(screen, "KRDESK", {"30101"}, "pc1");
    kit::DesktopWindow main = screen.Window("クラリム");
    main.WaitForText("３年１組１番");

    Freeze();
    main.Click("電子掲示板");
    // Answering for its controls takes the window thread, as drawing does, now within the wait that the click began.
    main.WaitUntilInputTaken();
    EXPECT_TRUE(main.Text().contains("電子掲示板"));
    main.Screenshot(Shot("silent-server-waiting"));
    Thaw();
    screen.Window("電子掲示板").Click("終わり").WaitUntilClosed();

    clock.Stop();
    Freeze();
    main.Click("電子掲示板");
    // The wait has begun, and its bound is counted from the clock as it stands.
    main.WaitUntilInputTaken();
    for (int fifth = 1; fifth < 5; ++fifth) {
        clock.Advance(kBound / 5);
        main.WaitUntilInputTaken();
        EXPECT_TRUE(main.Text().contains("電子掲示板")) << fifth << "/5 of the bound";
        EXPECT_FALSE(screen.HasWindow("先生を呼んでください。")) << "told at " << fifth << "/5 of the bound";
    }
    clock.Advance(kBound / 5 - kShort);
    main.WaitUntilInputTaken();
    EXPECT_FALSE(screen.HasWindow("先生を呼んでください。")) << "told before the bound";
    clock.Advance(kShort);
    screen.Window("先生を呼んでください。")
        .WaitForText("ノートサーバとの通信に問題があります。")
        .Screenshot(Shot("silent-server-lost"))
        .Click("はい");
    Thaw();
}

// What the pupil presses while the client waits is dropped, not done once the server answers.
TEST_P(SilentServer, ClicksWhileTheServerIsSilentAreDroppedNotDoneAfterIt) {
    school.StopServer();
    school.Put(school.KuralimPath() / "BBS/B0001.INI", "[BBS2]\r\nEnd=1\r\nBBS0000001=99999,0," +
                                                           *TaggedRecord{{"FILE", "B0000001"}, {"TITL", "雪"}}.Build() +
                                                           "\r\n");
    kit::NoteBuilder("雪").Text("つもりました。").Save(school.NetworkPath() / "BBS/B0001/B0000001.NTD");
    school.StartServer();
    ASSERT_TRUE(school.Client().Set("Login", "AutoLoginMode", "2"));
    StartOn(screen, "KRDESK", {"30101"}, "pc1");
    screen.Window("クラリム").WaitForText("３年１組１番").Click("電子掲示板");
    kit::DesktopWindow boards = screen.Window("電子掲示板");
    boards.WaitForText("雪");

    Freeze();
    boards.Click("掲示板/３年１組");
    boards.Click("終わり");
    // The keyboard, and the title bar's close button as the window manager passes it on, or as it comes without one.
    boards.Press("Escape").Close();
    // The window that waits has had them all before the server answers.
    boards.WaitUntilInputTaken().Screenshot(Shot("silent-boards-waiting"));
    Thaw();
    boards.WaitForText("◆掲示はありません。").Screenshot(Shot("silent-boards-after"));
    EXPECT_FALSE(boards.Text().contains("雪")) << "the whole school's board stays";
    EXPECT_TRUE(screen.HasWindow("電子掲示板"));
    boards.Click("終わり").WaitUntilClosed();
}

// Every pupil meets it when the server drops; it has no parent.
TEST_P(SilentServer, TheLostConnectionBoxStandsInTheMiddleOfTheClientOnASmallScreen) {
    const QSize size(640, 480);
    kit::VirtualDesktop kiosk(size, GetParam());
    ASSERT_TRUE(school.Client().Set("Login", "AutoLoginMode", "2"));
    StartOn(kiosk, "KRDESK", {"30101"}, "pc1");
    kit::DesktopWindow main = kiosk.Window("クラリム");
    main.WaitForText("３年１組１番");
    school.StopServer();
    main.Click("電子掲示板");
    kit::DesktopWindow lost = kiosk.Window("先生を呼んでください。");
    lost.WaitForText("ノートサーバとの通信に問題があります。");
    EXPECT_TRUE(kit::StandsInTheMiddle(lost, main)) << "over the client";
    EXPECT_TRUE(kit::StandsInTheMiddle(lost, size)) << "on the screen";
    kiosk.Screenshot(Shot("lost-connection-640x480"));
    lost.Click("はい");
}

// A login that begins by itself shows the start screen while the server keeps it waiting, but no box that the start
// screen would show: one about its picture comes only once the login has failed, as before. 始めよう and 終わり,
// pressed meanwhile, start nothing.
TEST_P(SilentServer, AnAutomaticLoginKeptWaitingShowsTheStartScreenAloneAndTakesNoClicks) {
    school.Put(school.Programs() / "KRDESK.BMP", "BM damaged");
    ASSERT_TRUE(school.Client().Set("Login", "AutoLoginMode", "2"));
    Freeze();
    StartOn(screen, "KRDESK", {"30101"}, "pc1");
    kit::DesktopWindow start = screen.Window("クラリム");
    start.WaitForText("始めよう");
    start.Click("始めよう");
    start.Click("終わり");
    start.WaitUntilInputTaken().Screenshot(Shot("automatic-login-waiting"));
    Thaw();
    start.WaitForText("３年１組１番");
    EXPECT_FALSE(start.Text().contains("Invalid bitmap file"));
    EXPECT_FALSE(screen.HasWindow("ヒント")) << "no second login";
}

// A server that answers up to the login and then stays silent just under the bound, again on each new connection,
// holds the pupil for the bound once in all, not once for each rejoin, and then the pupil is told.
class HangingUpServer : public testing::Test, protected kit::Classroom {};

TEST_F(HangingUpServer, AtTheLoginIsGivenUpOnWithinTheBoundAndThePupilIsTold) {
    clock.Stop();
    const kit::HangingUpServer hostile(kBound - 2 * kShort, 4, kit::HangingUpServer::PassOn{school.Port(), "010 "},
                                       &clock);
    ASSERT_TRUE(school.Client().Set("Config", "Port", Sjis::Number(hostile.Port())));
    ASSERT_TRUE(school.Client().Set("Login", "AutoLoginMode", "2"));
    Start("KRDESK", {"30101"}, "pc1");
    // Meanwhile the pupil sees the start screen, as at a login begun with 始めよう, not a bare screen.
    kit::DesktopWindow start = desktop.Window("クラリム");
    start.WaitForText("始めよう").Screenshot("hanging-up-server-waiting");
    ASSERT_TRUE(kit::WaitUntil([&] { return hostile.Silences() == 1; }));
    // The server hangs up, and the login is joined again within what is left of the bound.
    clock.Advance(kBound - 2 * kShort);
    ASSERT_TRUE(kit::WaitUntil([&] { return hostile.Silences() == 2; })) << "joined again: " << hostile.Silences();
    clock.Advance(kShort);
    start.WaitUntilInputTaken();
    EXPECT_FALSE(desktop.HasWindow("先生を呼んでください。")) << "told before the bound";
    clock.Advance(kShort);
    desktop.Window("先生を呼んでください。")
        .WaitForText("ノートサーバとの通信に問題があります。")
        .Screenshot("hanging-up-server-lost")
        .Click("はい");
    EXPECT_EQ(hostile.Silences(), 2);
}

// A server that answers every step of the login just in time, none of them alone too late, holds the pupil who sees
// nothing meanwhile for the bound in all, not for the bound at each step.
TEST_F(HangingUpServer, ThatAnswersEachStepOfTheLoginLateIsGivenUpOnWithinTheBoundInAll) {
    clock.Stop();
    const kit::HangingUpServer late(kBound * 3 / 5, 1, kit::HangingUpServer::PassOn{school.Port(), "", true}, &clock);
    ASSERT_TRUE(school.Client().Set("Config", "Port", Sjis::Number(late.Port())));
    ASSERT_TRUE(school.Client().Set("Login", "AutoLoginMode", "2"));
    Start("KRDESK", {"30101"}, "pc1");
    // The first step is answered after three fifths of the bound, the second would be after six.
    ASSERT_TRUE(kit::WaitUntil([&] { return late.Silences() == 1; }));
    clock.Advance(kBound * 3 / 5);
    ASSERT_TRUE(kit::WaitUntil([&] { return late.Silences() == 2; })) << "the first step answered late";
    clock.Advance(kBound * 2 / 5 - kShort);
    desktop.Window("クラリム").WaitUntilInputTaken();
    EXPECT_FALSE(desktop.HasWindow("先生を呼んでください。")) << "told before the bound";
    clock.Advance(kShort);
    desktop.Window("先生を呼んでください。").WaitForText("ノートサーバとの通信に問題があります。").Click("はい");
    EXPECT_EQ(late.Silences(), 2) << "the version, then the login, which the box cut off";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, SilentServer,
                         testing::Values(kit::VirtualDesktop::WindowManager::Openbox,
                                         kit::VirtualDesktop::WindowManager::None),
                         [](const auto& info) {
                             return info.param == kit::VirtualDesktop::WindowManager::None ? "Bare" : "Openbox";
                         });

}  // namespace
}  // namespace kuralim
