#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "client/shell/handoff/companion.h"
#include "kit/qt/widgets.h"

namespace kuralim::client {
namespace {

/// The processes that this one has started and not yet waited for, ended or not.
std::vector<std::string> Children() {
    std::vector<std::string> children;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream file(task.path() / "children");
        for (std::string id; file >> id;) {
            children.push_back(id);
        }
    }
    return children;
}

std::string OwnProgram() {
    return std::filesystem::read_symlink("/proc/self/exe").filename();
}

TEST(Companion, IsReapedWhenItEndsWithoutBeingAskedAbout) {
    const std::vector<std::string> before = Children();
    // This test program, which only lists its cases and ends.
    Companion companion(Path::FromUtf8(OwnProgram()), "KuralimNoSuchWindow");
    ASSERT_TRUE(companion.Start({}, {"--gtest_list_tests"}));
    const std::vector<std::string> started = Children();
    ASSERT_EQ(started.size(), before.size() + 1);
    EXPECT_TRUE(kit::ProcessEventsUntil([&] { return Children() == before; }));
}

}  // namespace
}  // namespace kuralim::client
