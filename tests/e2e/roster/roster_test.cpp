#include <gmock/gmock.h>

#include "base/files.h"
#include "base/format.h"
#include "formats/password.h"
#include "formats/roster_file.h"
#include "imaging/pictures/qt_text.h"
#include "kit/note_builder.h"
#include "kit/qt/virtual_desktop.h"
#include "kit/school.h"

namespace kuralim {
namespace {

class Roster : public testing::Test {
protected:
    kit::DesktopProgram Start() {
        return desktop.Start("KRROSTR", {}, school.Programs(), Path::FromUtf8(school.Environment().at("TEMP")));
    }

    kit::School school;
    kit::VirtualDesktop desktop;
};

TEST_F(Roster, APupilOfANewClassLogsInAndSeesItsBoard) {
    auto program = Start();
    auto window = desktop.Window("名簿管理");
    window.Screenshot("roster-main").DoubleClick("２年１組（未作成）");
    auto roster = desktop.Window("クラス名簿の作成・更新");
    roster.Enter("名前", "山田 花子").Enter("パスワード", "abc").Press("Return").Enter("名前", "佐藤 一郎");
    roster.Screenshot("roster-class").Click("変更");
    desktop.Window("クラス名の設定").Enter("クラス名：", "ひまわり").Screenshot("roster-class-name").Click("設定");
    roster.WaitForText("ひまわり").Click("終了").WaitUntilClosed();
    window.WaitForText("ひまわり").Click("終了");
    EXPECT_EQ(program.WaitForExit(), 0);

    school.StartServer();
    kit::ProtocolClient pupil = school.Login(20101);
    EXPECT_TRUE(pupil.AskData("203 BBS-LIST").Contains("ひまわり"));
    EXPECT_TRUE(pupil.Ask("086 GETPASS").Contains(EncodePassword("abc")));
}

TEST_F(Roster, ImportingInsertingAndRenamingKeepIdsAndPasswords) {
    const auto pupil = school.Member(10101);
    const Sjis key = UserKey(pupil.userId);
    school.SetPassword(10101, "abc");
    const Path list =
        school.Put(school.MeiboDir() / "list.csv", Format("番号,名前,管理番号,クラス\r\n1,%s,x,\r\n", pupil.name));
    const Path pairs = school.Put(school.MeiboDir() / "kanji.txt", pupil.name + ",赤井 一郎\r\n");

    auto program = Start();
    auto window = desktop.Window("名簿管理");
    window.Click("作成・更新");
    auto roster = desktop.Window("クラス名簿の作成・更新");
    roster.Click("名簿ﾌｧｲﾙの読み込み");
    desktop.Window("ファイルを開く").Type(ToQt(list.Name())).Press("Return");
    desktop.Window("確認").WaitForText("名簿として読み込みます").Click("はい");
    roster.Click("挿入").Click("終了").WaitUntilClosed();
    window.Click("名簿のかな/漢字置き換え");
    desktop.Window("確認").WaitForText("ファイルの用意").Click("はい");
    desktop.Window("ファイルを開く").Type(ToQt(pairs.Name())).Press("Return");
    desktop.Window("確認").WaitForText("よろしいですか").Click("はい");
    window.Click("終了");
    EXPECT_EQ(program.WaitForExit(), 0);

    const Sjis stored = Profile(school.Programs() / kRosterFileName).Get("Member", key);
    EXPECT_EQ(RosterMember::Parse(key, stored).name, "赤井　一郎");
    school.StartServer();
    EXPECT_TRUE(school.Login(10102).Ask("086 GETPASS").Contains(EncodePassword("abc")));
}

TEST_F(Roster, AfterTheNewYearAPupilFindsTheOldMail) {
    school.StartServer();
    school.Login(kit::kClassmate).SendMail({{"MAIL", "またね"}, {"TOB", "30101"}}, kit::NoteBuilder().Encode());
    school.StopServer();
    const Profile meibo(school.Programs() / kRosterFileName);
    const int lastYear = meibo.GetInt("Date", "Nendo") - 1;
    ASSERT_TRUE(meibo.SetInt("Date", "Nendo", lastYear));

    auto program = Start();
    auto window = desktop.Window("名簿管理");
    window.Click("作成・更新");
    desktop.Window("確認").WaitForText("年度が変わりました").Screenshot("roster-overdue").Click("始める");
    desktop.Window("確認").WaitForText("実行しますか").Screenshot("roster-new-year").Click("はい");
    window.WaitForText(ToQt(Format("%d年度の名簿", lastYear + 1))).DoubleClick("４年１組（未作成）");
    auto roster = desktop.Window("クラス名簿の作成・更新");
    roster.Enter("名前", ToQt(school.Member(kit::kPupil).name)).Press("Return").Enter("名前", "転入 生").Click("終了");
    desktop.Window("確認").WaitForText("転入生ですか").Screenshot("roster-transfer").Click("転入生");
    roster.WaitUntilClosed();
    window.Click("終了");
    EXPECT_EQ(program.WaitForExit(), 0);

    EXPECT_TRUE(IsFolder(school.NoteFolder(kit::kPupil)));
    school.StartServer();
    EXPECT_THAT(school.Login(40101).AskRecords("110 MAIL-LIST"), testing::SizeIs(1));
}

}  // namespace
}  // namespace kuralim
