#include "desktop/application.h"

#include <gmock/gmock.h>
#include <QLabel>
#include <array>
#include <cstddef>
#include <string>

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

}  // namespace
}  // namespace kuralim
