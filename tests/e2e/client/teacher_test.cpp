#include <gmock/gmock.h>

#include <QFile>

#include "base/files.h"
#include "formats/password_file.h"
#include "kit/qt/classroom.h"
#include "kit/waiting.h"
#include "pictures/qt_text.h"

namespace kuralim {
namespace {

/// The client runs from a folder of its own, where the only tool is a script that notes down its argument.
class TeacherMenu : public testing::Test, protected kit::Classroom {
protected:
    TeacherMenu() {
        EXPECT_TRUE(QFile::copy(ToQtPath(kit::BuiltProgram("KRDESK")), ToQtPath(folder / "KRDESK")));
        const Path tool = folder.Put("TALLIES", "#!/bin/sh\nprintf %s \"$1\" > \"$TEMP/argument\"\n");
        EXPECT_TRUE(QFile::setPermissions(ToQtPath(tool), QFile::ReadOwner | QFile::ExeOwner));
    }

    kit::DesktopWindow StartAsTeacher() {
        StartClient();
        desktop.Window("確認(かくにん)").Enter("パスワード", "abc").Click("はい");
        return desktop.Window("クラリム").WaitForText("先生メニュー");
    }

    void StartClient() {
        const Path temp = Temp();
        EXPECT_TRUE(MakeFolders(temp) && MakeFolders(folder / "Desktop"));
        desktop.Start(ToQtPath(folder / "KRDESK"), {QString::number(kit::kTeacher)},
                      {{"KURALIM_HOME", ToQtPath(school.Programs())},
                       {"TEMP", ToQtPath(temp)},
                       {"HOME", ToQtPath(folder.Root())},
                       {"XDG_CONFIG_HOME", ToQtPath(folder.Root())}});
    }

    const kit::ScratchFolder folder;
};

TEST_F(TeacherMenu, AToolGetsTheClassThatTheTeacherChoseToSee) {
    school.SetPassword(kit::kTeacher, "abc");
    kit::DesktopWindow main = StartAsTeacher();
    main.Screenshot("teacher-menu").Menu({"先生メニュー", "学年・組による表示の設定"});
    desktop.Window("学年・組による表示の設定").Choose("学年・組", "２年").Screenshot("class-display").Click("設定");
    main.Menu({"先生メニュー", "利用状況"});

    EXPECT_TRUE(kit::WaitUntil([&] { return ReadText(Temp() / "argument").ValueOr({}) == "200"; }));
    EXPECT_EQ(ReadPasswordFile(school.HomeFolder(kit::kTeacher))->classInCharge, 2);
}

TEST_F(TeacherMenu, AnAutomaticLoginAlsoGivesTheTeacherMenu) {
    ASSERT_TRUE(school.Client().Set("Login", "AutoLoginMode", "2"));
    StartClient();
    kit::DesktopWindow main = desktop.Window("クラリム").WaitForText("先生メニュー");
    main.Screenshot("teacher-menu-automatic").Menu({"先生メニュー", "利用状況"});
    EXPECT_TRUE(kit::WaitUntil([&] { return ReadText(Temp() / "argument").ValueOr({}) == "000"; }));
}

TEST_F(TeacherMenu, TheOwnFolderIsADriveAndAShortcutUntilTheLogout) {
    school.SetPassword(kit::kTeacher, "abc");
    ASSERT_TRUE(school.Client().Set("Config", "MyFolderMapToDriveName", "m"));
    const Path myFolder = school.NoteFolder(kit::kTeacher).Parent() / "MyFolder";
    const Path shortcut = folder / "Desktop" / school.Member(kit::kTeacher).name;

    kit::DesktopWindow main = StartAsTeacher();
    EXPECT_TRUE(IsSameFile(Temp() / "drives/M", myFolder));
    EXPECT_TRUE(IsSameFile(shortcut, myFolder));

    main.Click("終わり").WaitUntilClosed();
    EXPECT_FALSE(Exists(Temp() / "drives/M") || Exists(shortcut));
    EXPECT_TRUE(IsFolder(myFolder));
}

}  // namespace
}  // namespace kuralim
