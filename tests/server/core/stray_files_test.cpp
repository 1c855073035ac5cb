#include "server/core/stray_files.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "kit/school.h"

namespace kuralim::server {
namespace {

TEST(StrayFiles, OnlyAbandonedTemporaryFilesAreRemoved) {
    const kit::School school;
    Server server;
    ASSERT_FALSE(server.config.load(school.Programs()));
    const Path note = school.NetworkPath() / "BBS/B0001/B0000001.NTD";
    school.Put(note, "note");
    FileReplacement upload(note);
    upload.SetModifiedTime(1);
    ASSERT_TRUE(upload.Sync());

    const std::time_t now = SystemClock().Now();
    remove_stray_files(server, now - 3600);
    EXPECT_TRUE(Exists(upload.TemporaryPath())) << "it may still be under way";
    remove_stray_files(server, now + 3600);
    EXPECT_FALSE(Exists(upload.TemporaryPath()));
    EXPECT_TRUE(Exists(note));
}

}  // namespace
}  // namespace kuralim::server
