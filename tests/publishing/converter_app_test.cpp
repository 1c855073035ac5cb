#include "publishing/ui/converter/converter_app.h"

#include <gmock/gmock.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>

#include "kit/failing_memory.h"
#include "kit/note_builder.h"
#include "kit/places.h"
#include "kit/qt/dialog_driver.h"
#include "kit/qt/web_school.h"
#include "kit/run_of_its_own.h"
#include "publishing/core/settings/entry.h"
#include "publishing/pages/site/site.h"
#include "support.h"

namespace kuralim::publishing {
namespace {

/// The watched run builds the site on a thread of its own.
void EndsAWatchedRunWithoutRoomForItsThreadAsAFailedBuild() {
    const kit::WebSchool school;
    const kit::ScopedVariable home("KURALIM_HOME", school.Programs().Utf8());
    school.AddPosts(kit::NoteBuilder("あさがお").Text("めが出た").NewPage());
    ASSERT_TRUE(school.WebSettings().Change([](IniText& settings) {
        Entry{Section::Boards, 1}.Set(settings, "HTML", "ON");
    }));
    RecordedProgress progress;
    ASSERT_TRUE(BuildSite(LoadWebGenSettings(school.Programs()), progress)) << progress.told;
    const auto built = school.Files();
    ASSERT_FALSE(built.empty());

    int ended = EXIT_SUCCESS;
    {
        kit::DialogDriver dialogs;
        dialogs.LetBe("HTML変換中...").Answer("ERR", "メモリーが足りません。", "OK");
        const kit::NoRoomForThreads noRoom;
        ended = WatchedRun();
        EXPECT_TRUE(dialogs.IsDone());
    }
    EXPECT_EQ(ended, EXIT_FAILURE);
    EXPECT_EQ(school.Files(), built);
    // With the room back, the next run builds.
    EXPECT_EQ(WatchedRun(), EXIT_SUCCESS);
}

TEST(Converter, AWatchedRunWhoseThreadCannotStartTellsALackOfMemoryAndLeavesTheSite) {
    kit::InARunShortOfAddressSpace(EndsAWatchedRunWithoutRoomForItsThreadAsAFailedBuild);
}

/// On X the window itself needs a thread of Qt's own, which could not start either: the box would never be answered.
void EndsAWatchedStartWithoutRoomForAThreadBeforeItsWindow() {
    const kit::WebSchool school;
    const kit::ScopedVariable home("KURALIM_HOME", school.Programs().Utf8());
    // Where it waited for ever instead, the run is ended.
    ::alarm(120);
    std::string name = "KRWEBGEN";
    std::string watched = "-m";
    std::array<char*, 3> argv{name.data(), watched.data(), nullptr};
    const auto before = school.Files();
    const kit::NoRoomForThreads noRoom;
    EXPECT_EQ(WebGenMain(2, argv.data()), EXIT_FAILURE);
    EXPECT_EQ(school.Files(), before);
}

TEST(Converter, AWatchedStartWhereNoThreadCanStartSaysSoAndEndsAsAFailedBuild) {
    if (!kit::ShortAddressSpace::kWorks) {
        GTEST_SKIP() << "a sanitizer cannot run short of address space";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT((EndsAWatchedStartWithoutRoomForAThreadBeforeItsWindow(), kit::ExitTellingFailures()),
                testing::ExitedWithCode(0), "KRWEBGEN: no thread can start, for want of memory or of threads");
}

}  // namespace
}  // namespace kuralim::publishing
