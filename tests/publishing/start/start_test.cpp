#include <gmock/gmock.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "base/files.h"
#include "kit/places.h"
#include "kit/qt/refused_threads.h"
#include "kit/qt/web_school.h"
#include "publishing/core/settings/entry.h"
#include "publishing/ui/converter/converter_app.h"

namespace kuralim::publishing {
namespace {

int RunWebGen(bool watched) {
    std::string name = "KRWEBGEN";
    std::string watching = "-m";
    std::array<char*, 3> argv{name.data(), watching.data(), nullptr};
    if (!watched) {
        argv[1] = nullptr;
    }
    return WebGenMain(watched ? 2 : 1, argv.data());
}

/// Where a death test's child, which runs the test anew with a test PC of its own, finds its parent's school.
constexpr char kParentsSchool[] = "KURALIM_TEST_PARENTS_SCHOOL";

/// Qt's picture workers start before anything is read: where none can, the first large picture would never be drawn
/// and the build never end. The child builds the site of its parent's school.
TEST(Building, ABuildWhereNoPictureWorkerCanStartSaysSoAndLeavesThePublishedSiteAsItWas) {
    if (!kit::RefusedThreads::kWorks) {
        GTEST_SKIP() << "a sanitizer starts threads through a stand-in of its own";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const bool parent = GTEST_FLAG_GET(internal_run_death_test).empty();
    // Where a watched run shows its window.
    const kit::ScopedVariable platform("QT_QPA_PLATFORM", "offscreen");
    for (const bool watched : {false, true}) {
        SCOPED_TRACE(watched ? "watched" : "from cron");
        std::optional<kit::WebSchool> school;
        std::optional<kit::ScopedVariable> passedOn;
        std::map<std::string, std::string> published;
        if (parent) {
            school.emplace();
            passedOn.emplace(kParentsSchool, school->Programs().Utf8());
            school->AddPosts(kit::NoteBuilder("あさがお").Text("めが出た").NewPage());
            ASSERT_TRUE(school->WebSettings().Change([](IniText& settings) {
                Entry{Section::Boards, 1}.Set(settings, "HTML", "ON");
            }));
            const kit::ScopedVariable programs("KURALIM_HOME", school->Programs().Utf8());
            ASSERT_EQ(RunWebGen(false), EXIT_SUCCESS);
            // A page that the next build would publish again.
            ASSERT_TRUE(school->Files().contains((school->HTTPPath() / "bbs" / "index.htm").Utf8()));
            ASSERT_TRUE(RemoveFile(school->HTTPPath() / "bbs" / "index.htm"));
            published = school->Files();
        }
        EXPECT_EXIT(
            {
                // Where it waited for ever instead, the run is ended.
                ::alarm(120);
                const kit::ScopedVariable parents("KURALIM_HOME", std::getenv(kParentsSchool));
                const kit::RefusedThreads refused("QThreadPoolThread");
                std::exit(RunWebGen(watched));
            },
            testing::ExitedWithCode(EXIT_FAILURE),
            "KRWEBGEN: no thread can start, for want of memory or of threads: the pictures cannot be drawn, and the "
            "site is left as it was\n");
        if (parent) {
            // Not compared whole, for the pictures' bytes would fill the log.
            EXPECT_TRUE(school->Files() == published) << "the site was changed";
            // With the workers, the same build publishes it.
            const kit::ScopedVariable programs("KURALIM_HOME", school->Programs().Utf8());
            EXPECT_EQ(RunWebGen(false), EXIT_SUCCESS);
            EXPECT_TRUE(school->Files().contains((school->HTTPPath() / "bbs" / "index.htm").Utf8()));
        }
    }
}

}  // namespace
}  // namespace kuralim::publishing
