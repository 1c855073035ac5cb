#include "base/places.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "base/files.h"
#include "kit/places.h"

namespace kuralim {
namespace {

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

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
        // As an older version made it under the umask 002, or 000: nothing in it is another's.
        {"his own, that others may write", folder(0777), true},
        {"his own, that his group may write", folder(02775), true},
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
        cases.push_back({"his own, that others may write, holding another's file",
                         [&](const Path& path) {
                             folder(0777)(path);
                             ASSERT_TRUE(ReplaceFile(path / "text", "his") &&
                                         ::chown((path / "text").Native().c_str(), 65534, 65534) == 0);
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

// Where users share TEMP, another may have put a link to a pupil's file, a file of his that all may read, or a folder
// of his under a name that a program writes there. Nothing is written through the link or into his file or folder,
// and what is written there is for this user alone; elsewhere files are made as before.
TEST(TempFolder, WhatIsWrittenThereIsTheUsersAloneAndNeverGoesThroughWhatAnotherPutThere) {
    const kit::TestPc pc;
    const kit::ScratchFolder elsewhere;
    const Path notes = elsewhere.Put("NOTES.TXT", "x");
    const auto plantLink = [&](const Path& name) { EXPECT_TRUE(MakeLink(pc.temp / name, notes)); };
    const auto plantFile = [&](const Path& name, mode_t mode) {
        const Path file = pc.temp.Put(name, Sjis("his"));
        EXPECT_EQ(::chmod(file.Native().c_str(), mode), 0);
        // Only root can give a file to another user; else the mode alone stands for his.
        if (::geteuid() == 0) {
            EXPECT_EQ(::chown(file.Native().c_str(), 65534, 65534), 0);
        }
    };
    plantLink("LINK.INI");
    plantLink("LINK.TXT");
    plantFile("HIS.INI", 0666);
    plantFile("HIS.TXT", 0666);
    EXPECT_FALSE(File::Open(pc.temp / "LINK.TXT", File::Mode::Truncate));
    EXPECT_FALSE(AppendToFile(pc.temp / "LINK.TXT", "y"));
    EXPECT_EQ(ReadFile(notes).ValueOr({}), ToBytes("x"));
    // Nor is anything read through a link there, or from his file as from one of this user's.
    EXPECT_TRUE(ReadFile(pc.temp / "LINK.TXT").Error().IsNotFound());
    if (::geteuid() == 0) {
        EXPECT_FALSE(File::Open(pc.temp / "HIS.TXT", File::Mode::Truncate));
        EXPECT_FALSE(AppendToFile(pc.temp / "HIS.TXT", "y"));
        EXPECT_TRUE(ReadFile(pc.temp / "HIS.TXT").Error().IsNotFound());
        ASSERT_EQ(::chown((pc.temp / "HIS.TXT").Native().c_str(), 0, 0), 0);
        EXPECT_EQ(ReadText(pc.temp / "HIS.TXT").ValueOr({}), "his");
    }
    for (const Path& name : {Path("LINK.INI"), Path("HIS.INI"), Path("NEW.INI")}) {
        SCOPED_TRACE(name.Utf8());
        ASSERT_TRUE(ReplaceFile(pc.temp / name, "ノート"));
        EXPECT_EQ(ModeOf(pc.temp / name), S_IFREG | 0600);
        EXPECT_EQ(ReadText(pc.temp / name).ValueOr({}), "ノート");
    }
    EXPECT_EQ(ReadFile(notes).ValueOr({}), ToBytes("x"));
    EXPECT_TRUE(File::Open(pc.temp / "NEW.TXT", File::Mode::CreateNew));
    EXPECT_EQ(ModeOf(pc.temp / "NEW.TXT"), S_IFREG | 0600);

    // A folder of his own that others may write, as the umask 002 made it, is taken back once nothing in it is theirs.
    ASSERT_EQ(::mkdir((pc.temp / "HIS").Native().c_str(), 0777) + ::chmod((pc.temp / "HIS").Native().c_str(), 0777), 0);
    ASSERT_TRUE(MakeFolders(pc.temp / "HIS/OWN"));
    if (::geteuid() == 0) {
        ASSERT_EQ(::chmod((pc.temp / "HIS").Native().c_str(), 0777) +
                      ::chown((pc.temp / "HIS/OWN").Native().c_str(), 65534, 65534),
                  0);
        EXPECT_FALSE(MakeFolders(pc.temp / "HIS/NOTES"));
        EXPECT_FALSE(Exists(pc.temp / "HIS/NOTES"));
        EXPECT_EQ(ModeOf(pc.temp / "HIS"), S_IFDIR | 0777);
        ASSERT_EQ(::chown((pc.temp / "HIS").Native().c_str(), 65534, 65534) +
                      ::chown((pc.temp / "HIS/OWN").Native().c_str(), 0, 0),
                  0);
        EXPECT_FALSE(MakeFolders(pc.temp / "HIS"));
        EXPECT_FALSE(MakeFolders(pc.temp / "HIS/NOTES"));
        EXPECT_FALSE(Exists(pc.temp / "HIS/NOTES"));
    } else {
        EXPECT_EQ(ModeOf(pc.temp / "HIS"), S_IFDIR | 0700);
    }
    EXPECT_TRUE(MakeFolders(pc.temp / "OWN/NOTES"));
    EXPECT_EQ(ModeOf(pc.temp / "OWN"), S_IFDIR | 0700);

    // TEMP spelt in another case than on the disk is TEMP all the same.
    ASSERT_TRUE(MakeFolders(pc.temp / "pc"));
    {
        const kit::ScopedVariable respelt("TEMP", (pc.temp / "PC").Utf8());
        ASSERT_TRUE(ReplaceFile(TempFolder() / "NEW.INI", "x"));
    }
    EXPECT_EQ(ModeOf(pc.temp / "pc/NEW.INI"), S_IFREG | 0600);

    // Elsewhere, as in the shared folders, files are still made for others to read.
    ASSERT_TRUE(ReplaceFile(elsewhere / "SHARED.TXT", "x"));
    EXPECT_EQ(ModeOf(elsewhere / "SHARED.TXT"), S_IFREG | (0666 & ~CurrentUmask()));
}

// TEMP is often given with a slash too many, or a "." in it: whatever its spelling, what is written directly in it
// follows the rule, and nothing deeper or beside it does.
TEST(TempFolder, IsKnownHoweverItIsSpeltAndHoldsOnlyWhatLiesDirectlyInIt) {
    const kit::TestPc pc;
    const kit::ScratchFolder elsewhere;
    const Path notes = elsewhere.Put("NOTES.TXT", "x");
    ASSERT_TRUE(MakeFolders(pc.temp / "t/sub") && MakeLink(pc.temp / "t/LINK.TXT", notes) &&
                MakeLink(pc.temp / "t/away", elsewhere.Root()));
    const mode_t before = ::umask(022);
    const std::string root = pc.temp.Root().Utf8();
    for (const char* spelling : {"/t", "/t/", "/t//", "//t", "/./t", "/t/.", "/t/sub/..", "/T"}) {
        SCOPED_TRACE(spelling);
        const kit::ScopedVariable given("TEMP", root + spelling);
        // "表" and "ソ" end in the byte of "\" in Shift_JIS.
        for (const Path& leaf : {Path("NEW.INI"), Path(Sjis::FromUtf8("表ソ.INI"))}) {
            ASSERT_TRUE(ReplaceFile(TempFolder() / leaf, "x"));
            EXPECT_EQ(ModeOf(pc.temp / "t" / leaf), S_IFREG | 0600) << leaf;
            EXPECT_TRUE(RemoveFile(pc.temp / "t" / leaf));
        }
        EXPECT_FALSE(File::Open(TempFolder() / "LINK.TXT", File::Mode::Truncate));
        EXPECT_TRUE(ReadFile(TempFolder() / "LINK.TXT").Error().IsNotFound());
    }
    ::umask(before);
    EXPECT_EQ(ReadFile(notes).ValueOr({}), ToBytes("x"));

    const kit::ScopedVariable given("TEMP", root + "/t");
    const std::vector<std::pair<const char*, bool>> names = {
        {"/t/X", true},   {"/t//X", true},    {"/t/./X", true},        {"/t/sub/../X", true},
        {"/t2/X", false}, {"/tX", false},     {"/t", false},           {"/t/sub/X", false},
        {"/X", false},    {"/t/../X", false}, {"/t/away/../X", false}, {"/t/sub/../sub/X", false},
    };
    for (const auto& [name, inTemp] : names) {
        EXPECT_EQ(IsInTempFolder(root + name), inTemp) << name;
    }
}

TEST(TempFolder, ByDefaultIsMadeInTheUsersOwnStateForHimAlone) {
    const kit::TestPc pc;
    const kit::ScopedVariable unset("TEMP", "");
    const kit::ScopedVariable state("XDG_STATE_HOME", (pc.state / "not yet/state").Utf8());
    EXPECT_EQ(TempFolder(), pc.state / "not yet/state/kuralim");
    EXPECT_EQ(ModeOf(TempFolder()), S_IFDIR | 0700);
    ASSERT_TRUE(ReplaceFile(TempFolder() / "REMEMBER.INI", "x"));
    EXPECT_EQ(ModeOf(TempFolder() / "REMEMBER.INI"), S_IFREG | 0600);
}

TEST(OwnTempFolder, IsNotMadeWhenOnlyLookedFor) {
    const kit::TestPc pc;
    ASSERT_TRUE(MakeLink(pc.temp / "clipboard", pc.home.Root()));
    EXPECT_TRUE(OwnTempFolder(".windows", false).empty());
    EXPECT_TRUE(OwnTempFolder("clipboard", false).empty());
    EXPECT_FALSE(Exists(pc.temp / ".windows"));
    EXPECT_THAT(ListFolder(pc.state / "kuralim").ValueOr({}), testing::IsEmpty());
}

}  // namespace
}  // namespace kuralim
