#include "server/core/disk_watch.h"

#include <gtest/gtest.h>

#include <thread>

#include "kit/school.h"
#include "server/core/session.h"

namespace kuralim::server {
namespace {

TEST(DiskWatch, OnceADiskWasShortEveryCommandIsRefused) {
    const kit::School school;
    Server server;
    ASSERT_FALSE(server.config.load(school.Programs()));
    server.config.availableDiskSize = INT32_MAX;
    const std::optional<DiskShortage> shortage = check_disks(server);
    ASSERT_TRUE(shortage);
    EXPECT_EQ(shortage->folder, server.config.kuralimPath);
    server.config.availableDiskSize = 0;
    EXPECT_FALSE(check_disks(server));

    ConnectionTable connections(server.debugLog);
    ASSERT_TRUE(connections.bindsocket(school.Port()));
    const std::jthread serving(
        [&] { session(server, *connections.accept(true, [] { return std::time(nullptr); })).run({}); });
    kit::ProtocolClient client = school.Connect();
    // Before a login the gate answers first, also a number that has no row.
    EXPECT_EQ(client.Ask("310 DATABASE-OPEN 5"), "319 LOGIN_PLEASE");
    EXPECT_EQ(client.Ask("081 X"), "090 LOGIN_PLEASE");
    EXPECT_EQ(client.Ask("010 CONNECT 3 1 1"), "901 Not Available Disk");
    EXPECT_EQ(client.Ask("011 LOGOUT"), "901 Not Available Disk");
}

TEST(DiskWatch, TellsTheAdministratorOnStandardOutputUnderAHeadingTheFirstTime) {
    const DiskShortage shortage{"/srv/kuralim", 20};
    const std::string lines =
        "/srv/kuralim\nで指定しているディスクの容量が足りません。\n空き容量を20Ｍバイト以上にして下さい。\n";
    for (const bool isFirst : {true, false}) {
        testing::internal::CaptureStdout();
        print_shortage(shortage, isFirst);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), (isFirst ? "コンピュータ管理者へ\n" : "") + lines);
    }
}

}  // namespace
}  // namespace kuralim::server
