#include "base/own_files.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "base/files.h"
#include "base/format.h"
#include "base/native.h"
#include "kit/failing_memory.h"
#include "kit/left_behind.h"
#include "kit/places.h"

namespace kuralim {
namespace {

TEST(OwnFile, IsNamedForItsRunAndGoesWithIt) {
    const kit::ScratchFolder temp;
    Path where;
    {
        const Result<OwnFile> first = OwnFile::Make(temp.Root(), "PRN", ".TMP");
        const Result<OwnFile> second = OwnFile::Make(temp.Root(), "PRN", ".TMP");
        ASSERT_TRUE(first && second);
        where = first->Where();
        EXPECT_THAT(where.Name().Utf8(), testing::MatchesRegex("PRN~" + std::to_string(::getpid()) + "-[0-9]+\\.TMP"));
        EXPECT_NE(where.Name(), second->Where().Name());
        EXPECT_TRUE(IsFile(where));
        // Another run of the programs leaves it, as it leaves the files of every run that still goes on.
        RemoveLeftFiles(temp.Root());
        EXPECT_TRUE(IsFile(where));
    }
    EXPECT_FALSE(Exists(where));
}

// Also where it goes with a throw of a lack of memory, which its removal must not throw again.
TEST(OwnFile, GoesWithoutMemoryToo) {
    if (!kit::FailingAllocations::kWorks) {
        GTEST_SKIP() << "a sanitizer's operator new stands in the kit's";
    }
    const kit::ScratchFolder temp;
    // Long enough that no string of its name fits in the string itself.
    const Path folder = temp.Root() / "a folder whose name is long enough";
    ASSERT_TRUE(MakeFolder(folder));
    std::optional<OwnFile> file(*OwnFile::Make(folder, "PRN", ".TMP"));
    const Path where = file->Where();
    {
        const kit::FailingAllocations shortOfMemory(0);
        file.reset();
    }
    EXPECT_FALSE(Exists(where));
}

TEST(OwnFile, ThoseOfEndedRunsAreRemovedAndNoneOfARunThatGoesOn) {
    const kit::ScratchFolder temp;
    const int ended = kit::EndedProcess();
    const int running = ::getppid();
    const struct {
        Sjis name;
        bool removed;
    } files[] = {
        {OwnFile::NameOf("PRN", ended, 1, ".TMP"), true},
        {OwnFile::NameOf("D0001", ended, 12, ".new"), true},
        {OwnFile::NameOf("EMF", ended, 3, ".SVG"), true},
        {OwnFile::NameOf("PRN", running, 1, ".TMP"), false},
        // Not named by a run: the user's own, or a cache of the programs.
        {"PRN~1234.TMP", false},
        {Format("PRN~%d.TMP", ended), false},
        {"D0001.bmp", false},
        // Held by a run in another process namespace, whose numbers mean nothing here.
        {OwnFile::NameOf("VST", ended, 2, ".avi"), false},
    };
    for (const auto& file : files) {
        temp.Put(file.name, "x");
    }
    const Descriptor held(::open((temp.Root() / files[7].name).Native().c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(held.Number(), LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(MakeFolder(temp.Root() / OwnFile::NameOf("KV", ended, 1, "")));
    RemoveLeftFiles(temp.Root());
    for (const auto& file : files) {
        EXPECT_EQ(Exists(temp.Root() / file.name), !file.removed) << file.name.Utf8();
    }
    EXPECT_TRUE(IsFolder(temp.Root() / OwnFile::NameOf("KV", ended, 1, ""))) << "a folder is no file of a run";
}

// A killed run's socket, such as its print relay's, cannot be opened as a file: it goes once nobody listens there.
TEST(OwnFile, SocketsOfEndedRunsAreRemovedAndNoneThatIsListenedAt) {
    const kit::ScratchFolder temp;
    const int ended = kit::EndedProcess();
    const Path left = temp.Root() / OwnFile::NameOf("PRS", ended, 1, "");
    const Path listened = temp.Root() / OwnFile::NameOf("PRS", ended, 2, "");
    const Path running = temp.Root() / OwnFile::NameOf("PRS", ::getppid(), 1, "");
    const Path unnamed = temp.Root() / Format("PRS%d", ended);
    { const Descriptor closed = kit::BoundSocket(left, false); }
    // A run in another process namespace listens here.
    const Descriptor elsewhere = kit::BoundSocket(listened, true);
    { const Descriptor others[] = {kit::BoundSocket(running, false), kit::BoundSocket(unnamed, false)}; }
    RemoveLeftFiles(temp.Root());
    EXPECT_FALSE(Exists(left));
    EXPECT_TRUE(Exists(listened));
    EXPECT_TRUE(Exists(running));
    EXPECT_TRUE(Exists(unnamed));
}

// In a TEMP that users share, what another user's runs left is theirs to remove, however dead its process is here.
TEST(OwnFile, WhatAnotherUserLeftStays) {
    constexpr uid_t kOtherUser = 65534;
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only the superuser can give a file to another user";
    }
    const kit::ScratchFolder temp;
    const int ended = kit::EndedProcess();
    const Path file = temp.Put(OwnFile::NameOf("PRN", ended, 1, ".TMP"), "x");
    const Path socket = temp.Root() / OwnFile::NameOf("PRS", ended, 1, "");
    { const Descriptor closed = kit::BoundSocket(socket, false); }
    for (const Path& path : {file, socket}) {
        ASSERT_EQ(::lchown(path.Native().c_str(), kOtherUser, kOtherUser), 0);
    }
    RemoveLeftFiles(temp.Root());
    EXPECT_TRUE(Exists(file));
    EXPECT_TRUE(Exists(socket));
}

// In a TEMP that users share, another may plant under the names of a killed run's files links to files elsewhere, a
// link in the clipboard folder's place, a FIFO or thousands of names: the start follows no link and goes on.
TEST(OwnFile, NothingPlantedUnderTheNamesOfLeftFilesLeadsTheCleanUpOutOfItsFolder) {
    const kit::ScratchFolder temp;
    const kit::ScratchFolder elsewhere;
    const int ended = kit::EndedProcess();
    const Path notes = elsewhere.Put("NOTES.TXT", "x");
    const Path leftElsewhere = elsewhere.Put(OwnFile::NameOf("PRN", ended, 1, ".TMP"), "x");
    const Path socket = elsewhere.Root() / OwnFile::NameOf("PRS", ended, 1, "");
    { const Descriptor closed = kit::BoundSocket(socket, false); }
    enum class Kind { SymbolicLink, HardLink, Fifo };
    const struct {
        Sjis name;
        Kind kind;
        Path target;
    } planted[] = {
        {OwnFile::NameOf("PRN", ended, 2, ".TMP"), Kind::SymbolicLink, notes},
        {OwnFile::NameOf("PRN", ended, 3, ".TMP"), Kind::HardLink, notes},
        {OwnFile::NameOf("prn", ended, 4, ".tmp."), Kind::SymbolicLink, notes},
        {OwnFile::NameOf("PRS", ended, 5, ""), Kind::SymbolicLink, socket},
        {"clipboard", Kind::SymbolicLink, elsewhere.Root()},
        {OwnFile::NameOf("PRN", ended, 6, ".TMP"), Kind::Fifo, {}},
    };
    for (const auto& plant : planted) {
        const std::string name = (temp.Root() / plant.name).Native();
        const std::string target = plant.target.Native();
        const int made = plant.kind == Kind::SymbolicLink ? ::symlink(target.c_str(), name.c_str())
                         : plant.kind == Kind::HardLink   ? ::link(target.c_str(), name.c_str())
                                                          : ::mkfifo(name.c_str(), 0600);
        ASSERT_EQ(made, 0) << plant.name.Utf8();
    }
    // Named without Path, which looks each one up.
    const std::string folder = temp.Root().Native() + "/";
    for (int made = 100; made < 5100; ++made) {
        const std::string name = folder + OwnFile::NameOf("PRN", ended, made, ".TMP").Utf8();
        ASSERT_EQ(::symlink(notes.Native().c_str(), name.c_str()), 0);
    }
    const Path left = temp.Put(OwnFile::NameOf("PRN", ended, 7, ".TMP"), "x");
    RemoveLeftFiles(temp.Root());
    RemoveLeftFiles(temp.Root(), "clipboard");
    EXPECT_FALSE(Exists(left)) << "a killed run's own file goes, flood or not";
    for (const Path& path : {notes, leftElsewhere, socket}) {
        EXPECT_TRUE(Exists(path)) << path.Native();
    }
    EXPECT_EQ(ReadFile(notes).ValueOr({}), ToBytes("x"));
}

// A program killed while it replaced a file in TEMP, such as its settings there, leaves the half-written copy
// beside it; the next start removes that, and never one that a running program is still writing.
TEST(OwnFile, AReplacementThatAKillCutShortIsRemovedAndOneGoingOnIsNot) {
    const kit::ScratchFolder temp;
    const auto temporaries = [&] {
        std::vector<std::string> found;
        for (const std::string& name : native::ListNames(temp.Root().Native()).ValueOr({})) {
            if (name.starts_with(native::kReplacementPrefix)) {
                found.push_back(name);
            }
        }
        return found;
    };
    const pid_t child = ::fork();
    if (child == 0) {
        FileReplacement killed(temp.Root() / "REMEMBER.INI");
        (void)killed.Write(ToBytes("[Last]\r\n"));
        ::raise(SIGKILL);
    }
    ::waitpid(child, nullptr, 0);
    ASSERT_EQ(temporaries().size(), 1U);
    FileReplacement going(temp.Root() / "SRT1000.TMP");
    ASSERT_TRUE(going.Write(ToBytes("[Start]\r\n")));
    ASSERT_EQ(temporaries().size(), 2U);
    RemoveLeftFiles(temp.Root());
    EXPECT_THAT(temporaries(), testing::ElementsAre(going.TemporaryPath().Leaf().Utf8()));
    EXPECT_TRUE(going.Commit());
    EXPECT_TRUE(IsFile(temp.Root() / "SRT1000.TMP"));
    EXPECT_FALSE(Exists(temp.Root() / "REMEMBER.INI"));
}

}  // namespace
}  // namespace kuralim
