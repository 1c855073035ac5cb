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
    EXPECT_TRUE(check_disks(server));
    server.config.availableDiskSize = 0;
    EXPECT_FALSE(check_disks(server));

    ConnectionTable connections(server.debugLog);
    ASSERT_TRUE(connections.bindsocket(school.Port()));
    const std::jthread serving([&] { session(server, *connections.accept(true)).run({}); });
    kit::ProtocolClient client = school.Connect();
    EXPECT_EQ(client.Ask("010 CONNECT 3 1 1"), "901 Not Available Disk");
    EXPECT_EQ(client.Ask("011 LOGOUT"), "901 Not Available Disk");
}

}  // namespace
}  // namespace kuralim::server
