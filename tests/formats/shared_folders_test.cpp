#include "formats/shared_folders.h"

#include "base/beneath.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include "base/files.h"
#include "kit/places.h"

namespace kuralim {
namespace {

// The teachers' programs read the server's paths file and the client's settings; a folder that either names as one
// that classroom accounts write must be guarded.
TEST(SharedFolders, AreTheNoteFoldersOfTheSchoolAndOfThisPcAndTheEveryonesFolder) {
    const kit::ScratchFolder programs;
    programs.Put("NOTESYS.INI",
                 "[System]\r\nKuralimPath=/school/data\r\nNetworkPath=/school/net\r\n"
                 "NoteDataPath=/school/notes\r\nHomePath=/school/home\r\n");
    programs.Put("KRDESKCL.INI",
                 "[Config]\r\nNetworkPath=/pc/net\r\nNoteDataPath=/pc/notes\r\n"
                 "[Editer]\r\nObjectLibPath=/pc/everyone\r\n");
    EXPECT_THAT(FindSharedFolders(programs.Root()),
                testing::ElementsAre(Path("/school/net"), Path("/school/notes"), Path("/pc/net"), Path("/pc/notes"),
                                     Path("/pc/everyone")));
    const kit::ScratchFolder nothing;
    EXPECT_THAT(FindSharedFolders(nothing.Root()), testing::IsEmpty());
}

// What every program guards as it starts (KRDESK, KRBROWS, KRWRITE, KRPRESS, KRWEBGEN, KRROSTR and the mail programs
// call it first): folders missing then, as mounts that come late, are guarded once they come, here in another case than
// the settings spell them, so that no link or second name there hands a program a teacher's password.
TEST(SharedFolders, ThatComeAfterTheStartInAnotherCaseAreGuarded) {
    const kit::ScratchFolder programs;
    const kit::ScratchFolder disk;
    const std::string root = disk.Root().Native();
    programs.Put("NOTESYS.INI", Sjis::FromUtf8("[System]\r\nKuralimPath=" + root + "/DATA\r\nNetworkPath=" + root +
                                               "/SHARE\r\nNoteDataPath=" + root + "/NOTES\r\n"));
    programs.Put("KRDESKCL.INI",
                 Sjis::FromUtf8("[Config]\r\nNetworkPath=" + root + "/PC/Share\r\nNoteDataPath=" + root +
                                "/PC/Notes\r\n[Editer]\r\nObjectLibPath=" + root + "/EVERYONE\r\n"));
    ASSERT_TRUE(MakeFolder(disk / "PC"));
    GuardSharedFolders(programs.Root());
    const Path secret = disk.Put("home/U000001/PASSWORD.TXT", "[Config]\r\nPassWord=himitsu\r\n");
    const std::pair<const char*, const char*> folders[] = {{"SHARE", "share"},
                                                           {"NOTES", "notes"},
                                                           {"PC/Share", "PC/share"},
                                                           {"PC/Notes", "PC/notes"},
                                                           {"EVERYONE", "everyone"}};
    for (const auto& [setting, comes] : folders) {
        SCOPED_TRACE(comes);
        const Path came = disk / Path::FromUtf8(comes);
        disk.Put(Path::FromUtf8(comes) / "B0001/B0000001.NTD", "NOTE");
        ASSERT_EQ(::symlink(secret.Native().c_str(), (came / "B0001/B0000002.NTD").Native().c_str()), 0);
        ASSERT_EQ(::link(secret.Native().c_str(), (came / "B0001/B0000003.NTD").Native().c_str()), 0);
        // As the programs spell it from their settings, and as the disk does.
        for (const Path& spelt : {disk / Path::FromUtf8(setting), came}) {
            EXPECT_EQ(ReadFile(spelt / "B0001/B0000002.NTD").Error().Code(), ELOOP) << spelt;
            EXPECT_EQ(ReadFile(spelt / "B0001/B0000003.NTD").Error().Code(), EMLINK) << spelt;
            EXPECT_EQ(CopyFile(spelt / "B0001/B0000003.NTD", disk / "copy.txt").Code(), EMLINK) << spelt;
            EXPECT_EQ(*ReadText(spelt / "B0001/B0000001.NTD"), "NOTE") << spelt;
        }
    }
    EXPECT_FALSE(Exists(disk / "copy.txt"));
    SetSharedFolders({});
}

// A pupil names the files in the shared folders: a program that refuses one tells of it on its standard error on one
// line of its own, with no character that would forge another line or steer the terminal.
TEST(SharedFolders, ARefusedFileIsToldWithoutTheControlCharactersOfItsName) {
    const kit::ScratchFolder programs;
    const kit::ScratchFolder disk;
    programs.Put("NOTESYS.INI", Sjis::FromUtf8("[System]\r\nNetworkPath=" + disk.Root().Native() + "/share\r\n"));
    const Path secret = disk.Put("home/U000001/PASSWORD.TXT", "[Config]\r\nPassWord=himitsu\r\n");
    ASSERT_TRUE(MakeFolder(disk / "share"));
    const Path link = disk / "share" / Path::FromUtf8("x\nKuralim終了\x1b[2J\xC2\x9B.NTD");
    ASSERT_EQ(::symlink(secret.Native().c_str(), link.Native().c_str()), 0);
    GuardSharedFolders(programs.Root());
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadFile(link).Error().Code(), ELOOP);
    const std::string told = testing::internal::GetCapturedStderr();
    OnRefusedFile({});
    SetSharedFolders({});
    EXPECT_THAT(told, testing::HasSubstr("/x?Kuralim終了?[2J?.NTD"));
    EXPECT_THAT(told, testing::Not(testing::ContainsRegex("[\x01-\x09\x0b-\x1f\x7f]")));
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    EXPECT_THAT(told, testing::EndsWith("\n"));
}

}  // namespace
}  // namespace kuralim
