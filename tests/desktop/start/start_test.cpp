#include "desktop/application.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include <QLabel>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "base/process.h"
#include "kit/run_of_its_own.h"

namespace kuralim {
namespace {

void StartsAndShowsAWindowWhereNoThreadCanStart() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Room for all that Qt maps as it starts, but not for a thread.
    const kit::NoRoomForThreads noRoom(std::size_t{256} << 20);
    std::string name = "KRSTART";
    std::array<char*, 2> argv{name.data(), nullptr};
    int argc = 1;
    // The warm-ups of the start would each begin a thread; there they are left to Qt.
    const desktop::Application application(argc, argv.data(), "KRSTART");
    EXPECT_EQ(QCoreApplication::applicationName(), "KRSTART");
    // Its text needs the fonts, which Qt then lists on this thread.
    QLabel window("ファイルを開く");
    window.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_GT(window.sizeHint().width(), 0);
    EXPECT_FALSE(window.grab().isNull());
}

TEST(Starting, AProgramThatCannotStartAThreadStillStartsAndShowsItsWindow) {
    kit::InARunShortOfAddressSpace(StartsAndShowsAWindowWhereNoThreadCanStart);
}

/// Qt's X platform: its window system's events and the session bus come on threads of Qt's own.
void EndsWithAWordWhereTheWindowsCannotBeServed() {
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Where it waited for ever instead, the run is ended.
    ::alarm(120);
    const kit::NoRoomForThreads noRoom(std::size_t{256} << 20);
    std::string name = "KRSTART";
    std::array<char*, 2> argv{name.data(), nullptr};
    int argc = 1;
    const desktop::Application application(argc, argv.data(), "KRSTART");
    QLabel window("ファイルを開く");
    window.setAccessibleName("ファイルを開く");
    window.show();
    std::exit(EXIT_SUCCESS);
}

TEST(Starting, AProgramOnXThatCannotStartAThreadEndsAndSaysWhyInsteadOfWaitingForEver) {
    if (!kit::ShortAddressSpace::kWorks) {
        GTEST_SKIP() << "a sanitizer cannot run short of address space";
    }
    // An X server of the test's own, which writes its display once it is ready.
    std::array<int, 2> pipe{-1, -1};
    ASSERT_EQ(::pipe(pipe.data()), 0);
    const Descriptor ready(pipe[0]);
    Result<Process> server =
        Process::Start("Xvfb", {"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"},
                       {.output = "/dev/null", .killOnDestruction = true, .answers = pipe[1]});
    ::close(pipe[1]);
    if (!server) {
        GTEST_SKIP() << "no Xvfb";
    }
    std::string display;
    for (char byte = 0; ::read(ready.Number(), &byte, 1) == 1 && byte != '\n';) {
        display += byte;
    }
    ASSERT_FALSE(display.empty());
    qputenv("DISPLAY", (":" + display).c_str());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(EndsWithAWordWhereTheWindowsCannotBeServed(), testing::ExitedWithCode(EXIT_FAILURE),
                "KRSTART: no thread can start, for want of memory or of threads: the windows cannot be shown");
    // Asked politely, it removes its socket.
    server->Terminate();
    server->WaitFor(std::chrono::seconds(30));
}

}  // namespace
}  // namespace kuralim
