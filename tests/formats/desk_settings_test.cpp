#include <gtest/gtest.h>

#include "formats/desk_settings.h"
#include "kit/places.h"

namespace kuralim {
namespace {

DeskSettings Read(const Sjis& text) {
    return DeskSettings::Read(IniText::Parse(text));
}

TEST(DeskSettings, OnOffKeysKeepTheirOwnDefaults) {
    const struct {
        Sjis value;
        bool ddbLimit;      // "ON" only, and missing
        bool mailButton;    // anything but "OFF"
        bool noteDiskMake;  // anything but "OFF", missing is off
    } cases[] = {
        {"ON", true, true, true}, {"on", true, true, true}, {"OFF", false, false, false}, {"off", false, false, false},
        {"1", false, true, true}, {"0", false, true, true}, {"NO", false, true, true},    {"", false, true, true},
    };
    for (const auto& c : cases) {
        const DeskSettings read = Read("[Editer]\nDDBLimit=" + c.value + "\n[Menu]\nMailButton=" + c.value +
                                       "\n[Login]\nNoteDiskMake=" + c.value + "\n");
        EXPECT_EQ(read.drawing.ddbLimit, c.ddbLimit) << c.value;
        EXPECT_EQ(read.menu.mailButton, c.mailButton) << c.value;
        EXPECT_EQ(read.login.noteDiskMake, c.noteDiskMake) << c.value;
    }
    const DeskSettings none = Read("");
    EXPECT_TRUE(none.drawing.ddbLimit && none.menu.mailButton && !none.login.noteDiskMake);
    EXPECT_EQ(none, DeskSettings());
}

TEST(DeskSettings, NumbersAndTextsFollowTheirRules) {
    const DeskSettings read = Read(
        "[Config]\nMojiHeight2Width=On\nMailCheckTime=0\nMyFolderMapToDriveName=m\nNoteDisk=ABCD\n"
        "[System]\nSchool=\n[Menu]\nSizeMode=5\n"
        "[Font]\nLevel0=ＭＳ 明朝\nPoint0=300\nPoint1=abc\nPoint2=30\n"
        "[Editer]\nWordUndoCount=5\nGridWidth=0\nRetryTime=-1\nRetryWait=abc\nColorCompression=8\n"
        "DefaultFontSize=2\nDefaultFontSize3=9\nKigou=☆\nKigou2=○\nKigouR=ON\nKigouStart=12\n"
        "ObjToolName2=録音\nObjectTool2=rec\nObjectToolExt2=wav\nDefImgeFont2=X\nDefImgeFont3=C,9,0\n"
        "[Viewer]\nObjectNum=2\nObjectExt1=wav\nObject1=play\nObjectExt2=MIDI\nObject2=midi\n");
    EXPECT_TRUE(read.drawing.mojiHeight2Width);
    EXPECT_EQ(read.config.mailCheckTime, std::chrono::minutes(1));
    EXPECT_EQ(read.config.myFolderDrive, "m:");
    EXPECT_EQ(read.config.noteDisk, "ABC");
    EXPECT_EQ(read.system.school, 0);
    EXPECT_EQ(Read("").system.school, 1);
    EXPECT_EQ(read.menu.sizeMode, SizeMode::Small);

    EXPECT_EQ(read.fonts[0], (NoteFont{.points = 12, .face = "ＭＳ 明朝"}));
    EXPECT_EQ(read.fonts[1].points, 24);
    EXPECT_EQ(read.fonts[2].points, 30);

    const DeskSettings::Editer& editer = read.editer;
    EXPECT_EQ(editer.wordUndoCount, 10);
    EXPECT_EQ(editer.gridWidth, 1);
    EXPECT_EQ(editer.retryTime, 5);
    EXPECT_EQ(editer.retryWait, std::chrono::milliseconds(0));
    EXPECT_EQ(editer.colorCompression, 8);
    EXPECT_EQ(Read("").editer.colorCompression, std::nullopt);
    EXPECT_EQ(editer.DefaultFontLevel(""), 2);
    EXPECT_EQ(editer.DefaultFontLevel("3"), 0);
    EXPECT_EQ(editer.DefaultFontLevel("4"), 0);
    EXPECT_EQ(editer.Symbols("2"), "○");
    EXPECT_EQ(editer.Symbols("1"), "☆");
    EXPECT_TRUE(editer.kigouR);
    EXPECT_EQ(editer.kigouStart, "12");
    EXPECT_EQ(editer.objectTools, (std::vector<ObjectToolSetting>{{"録音", "rec", "wav"}}));
    EXPECT_EQ(editer.defImgeFonts,
              (std::vector<Sjis>{"ＭＳ 明朝,8,12,18,24,36,48,0", "ＭＳ ゴシック,8,12,18,24,36,48,0", "C,9,0"}));

    // An extension is matched as written, so a setting in lower case names none.
    EXPECT_EQ(read.viewer.programs, (std::vector<ProgramForExtension>{{"wav", "play"}, {"MID", "midi"}}));
}

TEST(DeskSettingsSource, KeepsTheStartAndReadsTheFileAgainOnlyOnceItChanged) {
    const kit::ScratchFolder folder;
    const Profile file(folder.Put("KRDESKCL.INI", "[Editer]\r\nButtonShow=OFF\r\n"));
    const DeskSettingsSource source(file);
    EXPECT_FALSE(source.AtStart().editer.buttonShow);
    const std::uint64_t parsed = Profile::ParseCount();
    EXPECT_FALSE(source.Now().editer.buttonShow);
    EXPECT_EQ(Profile::ParseCount(), parsed);

    ASSERT_TRUE(file.Set("Editer", "ButtonShow", "ON"));
    EXPECT_TRUE(source.Now().editer.buttonShow);
    EXPECT_FALSE(source.AtStart().editer.buttonShow);
}

TEST(SessionFile, TakesFallbacksOnlyForMissingKeys) {
    const IniText file = IniText::Parse("[Config]\nTel=\nUserID=12a\nSizeMode=2\n");
    const SessionFile missing{.tel = "000", .classId = "10234", .userId = "999999", .sizeMode = SizeMode::Medium};
    const SessionFile read = ReadSessionFile(file, missing);
    EXPECT_EQ(read.tel, "");
    EXPECT_EQ(read.classId, "10234");
    EXPECT_EQ(read.userId, "");
    EXPECT_EQ(read.sizeMode, SizeMode::FullScreen);
    EXPECT_EQ(ReadSessionFile(IniText::Parse(""), missing), missing);
}

}  // namespace
}  // namespace kuralim
