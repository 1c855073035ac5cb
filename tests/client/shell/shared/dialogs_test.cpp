#include <gmock/gmock.h>

#include <QLineEdit>

#include "client/shell/boxes/reply_title_dialog.h"
#include "client/shell/frame/size_mode.h"
#include "client/shell/state/settings_dialog.h"
#include "kit/places.h"
#include "kit/qt/dialog_driver.h"
#include "kit/qt/widgets.h"

namespace kuralim::client {
namespace {

using kit::Click;

class ClientDialogs : public testing::Test {
protected:
    const kit::TestPc pc;
    ClientState state;
    kit::DialogDriver dialogs;
};

TEST_F(ClientDialogs, AReplyIsProposedWithOneMark) {
    EXPECT_EQ(CReplyTitleDlg::MakeProposal("あさがお"), "Re: あさがお");
    EXPECT_EQ(CReplyTitleDlg::MakeProposal("30101 RE: あさがお"), "RE: あさがお");
    EXPECT_EQ(CReplyTitleDlg::MakeProposal("あいうえおかきくけこさしすせそたちつて"),
              "Re: あいうえおかきくけこさしすせそた..");
}

TEST_F(ClientDialogs, AReplyNeedsATitleAndTakesOverTheNoteInOneWayOnly) {
    dialogs.Work("ノートの題名は？", [&](QWidget& box) {
        EXPECT_EQ(kit::Control<QLineEdit>(box, "ノートの題名").text(), "50102 Re: 雪");
        kit::Enter(box, "ノートの題名", "");
        dialogs.Answer("確認(かくにん)", "ノートの題名を書いてね。", "はい");
        Click(box, "次へ");
        kit::Enter(box, "ノートの題名", "50102 Re: 大雪");
        Click(box, "文を引用する。");
        Click(box, "文や絵をそのままのこす。");
        Click(box, "次へ");
    });
    const auto choice = CReplyTitleDlg(nullptr, state, "雪", "50102").Ask();
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->title, "Re: 大雪");
    EXPECT_TRUE(choice->titleChanged);
    EXPECT_EQ(choice->start, ReplyStart::WholeNote);

    dialogs.Answer("ノートの題名は？", "次へ");
    const auto proposed = CReplyTitleDlg(nullptr, state, "雪", "50102").Ask();
    EXPECT_EQ(proposed->title, "Re: 雪");
    EXPECT_FALSE(proposed->titleChanged);
}

TEST_F(ClientDialogs, TheSettingsDialogWritesTheFileAndTakesEffect) {
    pc.home.Put("KRDESKCL.INI", "[Config]\r\nPort=99\r\nMyFolderMapToDriveName=M:\\X\r\n");
    dialogs.Work("環境設定", [](QWidget& box) {
        kit::Enter(box, "ノートサーバIPアドレス", "10.0.0.1");
        kit::Enter(box, "メールチェックの間隔", "5");
        kit::SaveScreenshot(box, "settings");
        Click(box, "設定する");
    });
    CSettingsDlg(nullptr, state).exec();
    EXPECT_EQ(state.settings.config.serverAddress, "10.0.0.1");
    EXPECT_EQ(state.settings.config.mailCheckTime.count(), 5);
    EXPECT_EQ(state.settings.config.port, 99);
    EXPECT_EQ(state.settings.config.myFolderDrive, "M:");
}

TEST_F(ClientDialogs, TheSizeModesSuitTheScreen) {
    using enum SizeMode;
    EXPECT_EQ(NextSizeMode(Small, 640), Small);
    EXPECT_EQ(NextSizeMode(Small, 1000), FullScreen);
    EXPECT_EQ(NextSizeMode(Small, 1024), Medium);
    EXPECT_EQ(NextSizeMode(Medium, 1000), Small);
    EXPECT_EQ(NextSizeMode(Medium, 1280), FullScreen);
    EXPECT_EQ(ClampSizeMode(FullScreen, 640), Small);
    EXPECT_EQ(ClampSizeMode(Medium, 1000), FullScreen);
    EXPECT_EQ(DeskSettings::Read().menu.sizeMode, FullScreen);
}

}  // namespace
}  // namespace kuralim::client
