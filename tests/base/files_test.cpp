#include "base/files.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <future>
#include <stdexcept>
#include <thread>

#include "base/disk_seam.h"
#include "base/file.h"
#include "base/native.h"
#include "base/profile.h"
#include "kit/failing_disk.h"
#include "kit/places.h"

namespace kuralim {
namespace {

class Files : public testing::Test {
protected:
    std::size_t EntryCount() const { return native::ListNames(folder.Root().Native())->size(); }

    kit::ScratchFolder folder;
};

TEST_F(Files, AReplacedFileIsWhollyOldOrWhollyNewWhicheverStepFails) {
    const Path file = folder.Put("NOTE.NTD", "old");
    ::chmod(file.Native().c_str(), 0640);
    int failures = 0;
    for (;; ++failures) {
        const kit::FailingDisk disk({.after = failures, .onlyOnce = true});
        const Status status = ReplaceFile(file, "new contents");
        EXPECT_EQ(status.IsDiskFull(), disk.Struck());
        EXPECT_EQ(*ReadText(file), status ? Sjis("new contents") : Sjis("old"));
        EXPECT_EQ(EntryCount(), 1U);
        if (!disk.Struck()) {
            break;
        }
    }
    EXPECT_EQ(failures, 4) << "create, write, sync, rename";
    struct stat about {};
    ::stat(file.Native().c_str(), &about);
    EXPECT_EQ(about.st_mode & 0777, 0640U);
}

// The passwords and the roster stay the group's to change whatever umask the program was started with; what was there
// keeps its own mode.
TEST_F(Files, WhatIsMadeForTheGroupIsTheGroupsWhateverTheUmask) {
    const auto mode = [](const Path& path) {
        struct stat about {};
        return ::stat(path.Native().c_str(), &about) == 0 ? about.st_mode & 07777 : 0U;
    };
    const Path kept = folder.Put("KEPT.INI", "[A]\r\n");
    ::chmod(kept.Native().c_str(), 0640);
    const mode_t umask = ::umask(077);
    const Path home = folder.Root() / "home" / "U800001";
    EXPECT_TRUE(MakeFolders(home, Sharing::Group));
    EXPECT_TRUE(Profile(home / "PASSWORD.TXT", Sharing::Group).Set("Config", "PassWord", "x"));
    EXPECT_TRUE(ReplaceFile(folder.Root() / "MEIBO.INI", "[Date]\r\n", Sharing::Group));
    EXPECT_TRUE(ReplaceFile(kept, "[B]\r\n", Sharing::Group));
    EXPECT_TRUE(ReplaceFile(folder.Root() / "NOTE.NTD", "note"));
    ::umask(umask);
    EXPECT_EQ(mode(home), 02770U);
    EXPECT_EQ(mode(home.Parent()), 0700U);
    EXPECT_EQ(mode(home / "PASSWORD.TXT"), 0660U);
    EXPECT_EQ(mode(folder.Root() / "MEIBO.INI"), 0660U);
    EXPECT_EQ(mode(kept), 0640U);
    EXPECT_EQ(mode(folder.Root() / "NOTE.NTD"), 0600U);
}

TEST_F(Files, ATakenNameIsKeptWhenAsked) {
    const Path taken = folder.Put("A.NTD", "first");
    const Path other = folder.Put("B.NTD", "second");
    EXPECT_TRUE(CopyFile(other, folder / "a.ntd", IfExists::Fail).IsExisting());
    EXPECT_TRUE(MoveFile(other, folder / "a.ntd", IfExists::Fail).IsExisting());

    FileReplacement upload(folder / "upload");
    ASSERT_TRUE(upload.Write(AsBytes("third")));
    EXPECT_EQ(ListFiles(folder.Root()).size(), 2U);
    EXPECT_TRUE(upload.CommitAsNew(taken).IsExisting());
    EXPECT_TRUE(upload.CommitAsNew(folder / "C.NTD"));
    EXPECT_EQ(*ReadText(taken), "first");
    EXPECT_EQ(*ReadText(folder / "C.NTD"), "third");
}

TEST_F(Files, FilesLeftOpenAreSyncedUnderTheNamesTheyWereCommittedAs) {
    std::vector<File> files;
    for (const Path& name : {Path("A.NML"), Path("B.NML")}) {
        FileReplacement fetched(folder / name);
        ASSERT_TRUE(fetched.Write(name.Text().View()));
        Result<File> open = fetched.CommitAsNewUnsyncedOpen(folder / name);
        ASSERT_TRUE(open);
        files.push_back(std::move(*open));
    }
    {
        FileReplacement again(folder / "A.NML");
        ASSERT_TRUE(again.Write(AsBytes("again")));
        EXPECT_TRUE(again.CommitAsNewUnsyncedOpen(folder / "a.nml").Error().IsExisting());
    }
    EXPECT_EQ(*ReadText(folder / "A.NML"), "A.NML");
    EXPECT_EQ(EntryCount(), 2U);

    EXPECT_TRUE(SyncFiles(files));
    const kit::FailingDisk disk({.within = "B.NML"});
    EXPECT_TRUE(SyncFiles(files).IsDiskFull());
    EXPECT_TRUE(disk.Struck());
}

// As when memory runs out on one of the threads that sync: the batch fails, saying why.
TEST_F(Files, ASyncThatThrowsOnAnotherThreadFailsTheBatchWithItsReason) {
    std::vector<Path> files = {folder.Put("A.NML", "a"), folder.Put("B.NML", "b")};
    const std::thread::id caller = std::this_thread::get_id();
    std::promise<void> thrown;
    const std::shared_future<void> hasThrown = thrown.get_future().share();
    SetDiskGuard([&](DiskStep step, const std::string&) -> Status {
        if (step != DiskStep::Sync) {
            return {};
        }
        if (std::this_thread::get_id() == caller) {
            // So that the other thread takes a file.
            hasThrown.wait_for(std::chrono::seconds(30));
            return {};
        }
        thrown.set_value();
        throw std::runtime_error("out of memory here");
    });
    const Status synced = SyncFiles(files);
    SetDiskGuard({});
    EXPECT_FALSE(synced);
    EXPECT_THAT(synced.Message(), testing::HasSubstr("out of memory here"));
}

TEST_F(Files, WhatIsReadOnlyIsRefusedEvenToRoot) {
    const Path file = folder.Put("disk/A.NTD", "old");
    ASSERT_TRUE(SetReadOnly(file, true));
    EXPECT_TRUE(ReplaceFile(file, "new").IsDenied());
    ASSERT_TRUE(SetReadOnly(file.Parent(), true));
    EXPECT_TRUE(ReplaceFile(folder / "disk/B.NTD", "new").IsDenied());
    EXPECT_TRUE(RemoveFile(file).IsDenied());
    ASSERT_TRUE(SetReadOnly(file.Parent(), false));
}

TEST_F(Files, TreesAreCopiedAndRemovedWithoutFollowingLinks) {
    const Path precious = folder.Put("outside/precious", "x");
    const Path note = folder.Put("tree/sub/note", "y");
    ASSERT_TRUE(SetModifiedTime(note, 1000));
    ASSERT_TRUE(MakeLink(folder / "tree/link", precious.Parent()));

    ASSERT_TRUE(CopyTree(folder / "tree", folder / "copy"));
    EXPECT_EQ(Inspect(folder / "copy/sub/note")->modified, 1000);
    EXPECT_FALSE(Exists(folder / "copy/link"));
    ASSERT_TRUE(RemoveTree(folder / "tree"));
    EXPECT_FALSE(Exists(folder / "tree"));
    EXPECT_TRUE(Exists(precious));
}

TEST_F(Files, APipeOrAFolderIsNoFile) {
    ASSERT_EQ(::mkfifo((folder / "pipe").Native().c_str(), 0600), 0);
    EXPECT_FALSE(ReadFile(folder / "pipe"));
    EXPECT_FALSE(ReadFile(folder.Root()));
}

}  // namespace
}  // namespace kuralim
