#include <gmock/gmock.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/files.h"
#include "base/process.h"
#include "kit/places.h"

namespace kuralim {
namespace {

// Run by the next test in a test program of its own: children that end without their destructors, as death tests and
// forked children do, each leave a folder behind.
TEST(RunFolderDeathTest, ChildrenEndWithoutTheirDestructors) {
    const kit::ScratchFolder mine;
    for (const char* style : {"threadsafe", "fast"}) {
        SCOPED_TRACE(style);
        GTEST_FLAG_SET(death_test_style, style);
        EXPECT_EXIT(
            {
                const kit::ScratchFolder made;
                made.Put(Path::FromUtf8("left"), "behind");
                std::_Exit(0);
            },
            testing::ExitedWithCode(0), "");
    }
    // A forked child's exit runs the destructors of the statics it shares with its parent.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(std::exit(0), testing::ExitedWithCode(0), "");
    EXPECT_TRUE(IsFolder(mine.Root())) << "a child took its parent's folders away";
}

TEST(RunFolder, APassingRunLeavesNothingInTmpdir) {
    const kit::ScratchFolder tmpdir;
    const kit::ScratchFolder logs;
    const Path log = logs / Path::FromUtf8("run.log");
    Result<Process> run = Process::Start(Path::FromUtf8("/proc/self/exe"), {"--gtest_filter=RunFolderDeathTest.*"},
                                         {.environment = {{"TMPDIR", tmpdir.Root().Utf8()}}, .output = log});
    ASSERT_TRUE(run.Ok());
    ASSERT_EQ(run->Wait(), 0) << AsChars(ReadFile(log).ValueOr({}));
    std::vector<std::string> left;
    for (const FileInfo& entry : ListFolder(tmpdir.Root()).ValueOr({})) {
        left.push_back(entry.path.Leaf().Utf8());
    }
    EXPECT_THAT(left, testing::IsEmpty());
}

}  // namespace
}  // namespace kuralim
