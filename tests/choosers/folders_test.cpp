#include <gmock/gmock.h>

#include "choosers/chooser_places.h"
#include "choosers/folder_files.h"
#include "choosers/folder_listing.h"
#include "choosers/previews.h"
#include "choosers/put_dialogs.h"
#include "choosers/test_host.h"
#include "kit/failing_disk.h"
#include "kit/qt/widgets.h"
#include "pictures/qt_text.h"

namespace kuralim::choosers {
namespace {

using testing::ElementsAre;

class Folders : public testing::Test {
protected:
    QString Listed(FileFilter filter, const Path& root) const {
        QStringList names;
        for (const FolderEntry& entry : ListFolderEntries(host, host.places.everyone, root, filter)) {
            names << entry.shownName;
        }
        return names.join(' ');
    }

    TestHost host;
    const Path everyone = host.places.everyone;
};

TEST_F(Folders, ListingGoesByFilterAndProgram) {
    for (const Sjis& name : Sjis("photo.jpeg photo.jpe photo.jpeg.smn b.png c.emf d.bub clip.wmv song.midi notes.txt "
                                 "noext .hidden.x zoo/x .git/x")
                                .Words()) {
        host.school.Put(Path("LIB") / name, "x");
    }
    EXPECT_EQ(Listed(FileFilter::Pictures, everyone), "zoo B.PNG PHOTO.JPEG");
    EXPECT_EQ(Listed(FileFilter::Videos, everyone), "zoo CLIP.WMV");
    EXPECT_EQ(Listed(FileFilter::Sounds, everyone), "zoo SONG.MIDI");
    EXPECT_EQ(Listed(FileFilter::Texts, everyone), "zoo NOTES.TXT");
    EXPECT_EQ(Listed(FileFilter::FoldersOnly, {}), ".. zoo");
    EXPECT_EQ(Listed(FileFilter::Everything, everyone),
              "zoo B.PNG C.EMF CLIP.WMV D.BUB NOTES.TXT PHOTO.JPE PHOTO.JPEG SONG.MIDI");

    host.options = kClientFolderOptions;
    host.png = false;
    EXPECT_EQ(Listed(FileFilter::Pictures, everyone), "zoo D.BUB PHOTO.JPEG");
    EXPECT_EQ(Listed(FileFilter::Videos, everyone), "zoo");
}

TEST_F(Folders, ChooserOpensInTheRememberedPlace) {
    const Path mine = host.places.MyFolder();
    const std::pair<Path, Place> cases[] = {
        {everyone / "SUB", Place::Everyone},
        {mine / "SUB", Place::Mine},
        {host.school / "LIB2", Place::Other},
    };
    for (const auto& [folder, place] : cases) {
        ASSERT_TRUE(MakeFolders(folder));
        host.remembered = folder;
        const ChooserPosition position = FindInitialFolder(host, ChooserKind::Pictures, nullptr);
        EXPECT_EQ(position.place, place) << folder;
        EXPECT_EQ(position.folder, folder);
    }
    EXPECT_THAT(host.told, ElementsAre());
}

TEST_F(Folders, ChooserFallsBackThroughEachPlaceOnce) {
    const Path mine = host.places.MyFolder();
    ASSERT_TRUE(RemoveFolder(everyone));
    EXPECT_EQ(FindInitialFolder(host, ChooserKind::Media, nullptr).folder, host.places.fallback);
    EXPECT_THAT(host.told, ElementsAre(host.Text(MessageId::SharedFolderMissing, everyone),
                                       host.Text(MessageId::PathMissing, mine)));

    EXPECT_EQ(FindInitialFolder(host, ChooserKind::Pictures, nullptr).folder, mine);

    host.places.everyone = {};
    host.places.userFolder = host.school / "GONE";
    EXPECT_EQ(FindInitialFolder(host, ChooserKind::Pictures, nullptr).folder, host.places.temp);
    EXPECT_EQ(host.told.back(), host.Text(MessageId::CannotCreateMyFolder, host.places.MyFolder()));
}

TEST_F(Folders, AMyFolderThatCannotTakeTheCopyIsToldAsWhatWasBeingPut) {
    host.places.userFolder = host.school / "GONE";
    const Path configured = host.school / "ELSEWHERE";
    const std::tuple<Path, PutKind, MessageId> cases[] = {
        {{}, PutKind::FromPage, MessageId::CannotCreateMyFolder},
        {{}, PutKind::FromOtherFolder, MessageId::CopyCannotCreateMyFolder},
        {configured, PutKind::FromPage, MessageId::MyFolderMissing},
        {configured, PutKind::FromOtherFolder, MessageId::CopyMyFolderMissing},
    };
    for (const auto& [defaultMyFolder, kind, message] : cases) {
        host.places.defaultMyFolder = defaultMyFolder;
        EXPECT_FALSE(PrepareTargetFolder(host, nullptr, FolderKind::Mine, kind));
        EXPECT_EQ(host.told.back(), host.Text(message, host.places.MyFolder())) << static_cast<int>(message);
    }
}

TEST_F(Folders, ATextIsShownAsInsertingItTakesIt) {
    const QString kana = QString("あ").repeated(6000);
    const std::tuple<std::string, std::size_t, QString> cases[] = {
        {"01行目\n02行目\r\n", 511, "01行目\n02行目\n"},
        {std::string(AsChars(Sjis("はるがきた。\r\nさくら").View())), 511, "はるがきた。\nさくら"},
        // The read ends inside a character.
        {("a" + kana).toStdString(), 511, "a" + kana.left(255)},
        {("ab" + kana).toStdString(), 5000, "ab" + kana.left(2499)},
    };
    for (const auto& [bytes, limit, shown] : cases) {
        const Path file = host.school.Put("LIB/a.txt", AsBytes(bytes));
        EXPECT_EQ(ReadPreviewText(file, limit), shown) << limit;
        EXPECT_EQ(ToQt(*ReadTextFile(file, limit)).remove('\r'), shown);
    }
}

TEST_F(Folders, FreeNamesCountUpAndRunOut) {
    std::vector<Sjis> tried;
    host.school.Put("LIB/a.bmp", "taken");
    const NewFile none = CreateUnderFreeName(everyone / "A??.BMP", [&](const Path& file) {
        tried.push_back(file.Name());
        return Status::Error(EEXIST);
    });
    EXPECT_TRUE(none.path.empty());
    ASSERT_EQ(tried.size(), 1332U);
    EXPECT_THAT((std::array{tried[0], tried[35], tried[36], tried[37], tried.back()}),
                ElementsAre("A0.BMP", "AZ.BMP", "A00.BMP", "A01.BMP", "AZZ.BMP"));
    EXPECT_EQ(MakeUniqueFileName(everyone / "B??.JPEG"), everyone / "B.JPE");
}

TEST_F(Folders, TypedNamesCannotLeaveTheirFolder) {
    EXPECT_TRUE(IsUsableName("表ソポ.1"));
    for (const Sjis& name : Sjis(". .. a/b a\\b ¥ c: a* ? \" < > |").Words()) {
        EXPECT_FALSE(IsUsableName(name)) << name;
    }
}

TEST_F(Folders, DeletingFromEveryonesFolderLeavesBackupAndLog) {
    const Path backups = host.school / "BK";
    host.Set("MinnaFBakup", "on");
    host.Set("MinnaFBakupPath", backups.Text());
    const Path picture = host.school.Put("LIB/pic.bmp", "picture");
    const Path thumbnail = host.school.Put("LIB/PIC.BMP.smn", "small");
    {
        const kit::FailingDisk disk({.within = "BK"});
        EXPECT_EQ(DeleteFromFolder(host, FolderKind::Everyone, picture), DeleteResult::BackupFailed);
    }
    ASSERT_EQ(DeleteFromFolder(host, FolderKind::Everyone, picture), DeleteResult::Deleted);
    EXPECT_FALSE(Exists(picture) || Exists(thumbnail));
    EXPECT_EQ(*ReadText(backups / "PIC.BMP"), "picture");
    const Profile log(backups / "PIC.LOG");
    EXPECT_EQ(log.Get("DeleteLog", "Name") + log.Get("DeleteLog", "Id") + log.Get("Log", "Date"),
              "山田 花子17202604091305");

    ASSERT_EQ(DeleteFromFolder(host, FolderKind::Everyone, host.school.Put("LIB/A.LOG", "x")), DeleteResult::Deleted);
    EXPECT_TRUE(Exists(backups / "A.DEL"));
    EXPECT_EQ(DeleteFromFolder(host, FolderKind::Everyone, backups / "A.LOG"), DeleteResult::BackupFailed);

    const Path locked = host.school.Put("LIB/LOCKED.BMP", "x");
    ASSERT_TRUE(SetReadOnly(locked, true));
    EXPECT_EQ(DeleteFromFolder(host, FolderKind::Everyone, locked), DeleteResult::Failed);
    EXPECT_FALSE(Exists(backups / "LOCKED.LOG"));

    host.record.reset();
    ASSERT_EQ(DeleteFromFolder(host, FolderKind::Everyone, host.school.Put("LIB/B.TXT", "x")), DeleteResult::Deleted);
    ASSERT_EQ(DeleteFromFolder(host, FolderKind::Mine, host.school.Put("U1/C.TXT", "x")), DeleteResult::Deleted);
    EXPECT_FALSE(Exists(backups / "B.LOG") || Exists(backups / "C.TXT"));
}

}  // namespace
}  // namespace kuralim::choosers
