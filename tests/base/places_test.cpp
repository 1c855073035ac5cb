#include "base/places.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "base/files.h"
#include "kit/places.h"

namespace kuralim {
namespace {

mode_t ModeOf(const Path& path) {
    struct stat about {};
    return ::lstat(path.Native().c_str(), &about) == 0 ? about.st_mode : 0;
}

// In a TEMP that users share another may have made the folder first, or put a link or a file in its place: a folder
// of this user's own, the same at every call and for every spelling of TEMP, stands in for it, and what was found is
// left as it was.
TEST(OwnTempFolder, IsTakenOnlyIfNobodyElseMayWriteItAndElseStandsInFromTheUsersOwnState) {
    const kit::ScratchFolder elsewhere;
    const auto folder = [](mode_t mode) {
        return [mode](const Path& path) {
            ASSERT_TRUE(::mkdir(path.Native().c_str(), 0700) == 0 && ::chmod(path.Native().c_str(), mode) == 0);
        };
    };
    struct Case {
        const char* what;
        std::function<void(const Path&)> plant;
        bool taken;
    };
    std::vector<Case> cases = {
        {"missing", [](const Path&) {}, true},
        {"his own, that others may read", folder(0755), true},
        {"his own, that others may write", folder(0777), false},
        {"his own, that his group may write", folder(0770), false},
        {"a link to a folder of his own", [&](const Path& path) { ASSERT_TRUE(MakeLink(path, elsewhere.Root())); },
         false},
        {"a file", [](const Path& path) { ASSERT_TRUE(ReplaceFile(path, "x")); }, false},
    };
    // Only root can give a folder to another user.
    if (::geteuid() == 0) {
        cases.push_back({"another user's",
                         [](const Path& path) {
                             ASSERT_TRUE(::mkdir(path.Native().c_str(), 0755) == 0 &&
                                         ::chown(path.Native().c_str(), 65534, 65534) == 0);
                         },
                         false});
    }
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const kit::TestPc pc;
        const Path shared = pc.temp / "clipboard";
        test.plant(shared);
        const mode_t found = ModeOf(shared);
        const Path own = OwnTempFolder("clipboard");
        EXPECT_EQ(own == shared, test.taken) << own.Native();
        EXPECT_EQ(ModeOf(own), S_IFDIR | 0700);
        if (!test.taken) {
            EXPECT_EQ(ModeOf(shared), found);
            EXPECT_TRUE(own.Native().starts_with(pc.state.Root().Native() + "/")) << own.Native();
            EXPECT_EQ(OwnTempFolder("clipboard", false), own);
            const kit::ScratchFolder spellings;
            ASSERT_TRUE(MakeLink(spellings / "pc", pc.temp.Root()));
            const kit::ScopedVariable respelt("TEMP", (spellings / "pc").Utf8());
            EXPECT_EQ(OwnTempFolder("clipboard", false), own);
        }
    }
}

TEST(OwnTempFolder, IsNotMadeWhenOnlyLookedFor) {
    const kit::TestPc pc;
    ASSERT_TRUE(::mkdir((pc.temp / "clipboard").Native().c_str(), 0777) == 0);
    ASSERT_TRUE(::chmod((pc.temp / "clipboard").Native().c_str(), 0777) == 0);
    EXPECT_TRUE(OwnTempFolder(".windows", false).empty());
    EXPECT_TRUE(OwnTempFolder("clipboard", false).empty());
    EXPECT_FALSE(Exists(pc.temp / ".windows"));
    EXPECT_THAT(ListFolder(pc.state / "kuralim").ValueOr({}), testing::IsEmpty());
}

}  // namespace
}  // namespace kuralim
