#include <QCheckBox>

#include "base/files.h"
#include "base/format.h"
#include "formats/database_files.h"
#include "kit/failing_disk.h"
#include "kit/qt/dialog_driver.h"
#include "kit/qt/web_school.h"
#include "kit/qt/widgets.h"
#include "publishing/core/settings/start_page.h"
#include "publishing/core/settings/templates.h"
#include "publishing/ui/window/main_dialog.h"
#include "support.h"

namespace kuralim::publishing {
namespace {

using kit::Click;

constexpr char kDatabaseDialog[] = "データベースの特別な設定";

/// 23 databases, of which the third is deleted and 1, 2 and 15 are on the site.
class WebSettings : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_directory.Change([](IniText& directory) {
            for (int group = 1; group <= 23; ++group) {
                directory.SetInt("System", "GroupCount", group);
                directory.SetSection(DatabaseSection(group), {{"Name", Format("記録%d", group)},
                                                              {"ShortName", Format("D%04d", group)},
                                                              {"Delete", Sjis::Number(group == 3)}});
            }
        }));
        ASSERT_TRUE(m_work.Load());
        m_work.Change([](IniText& settings) {
            for (const int number : {1, 2, 15}) {
                Entry{Section::Databases, number}.Set(settings, "CHANGEDAY", "20050101120000");
            }
        });
    }

    /// The values of these keys of a database, separated by blanks.
    Sjis Values(int number, const Sjis& keys) const {
        std::vector<Sjis> values;
        for (const Sjis& key : keys.Words()) {
            values.push_back(Entry{Section::Databases, number}.Get(m_work.Settings(), key, "-"));
        }
        return Join(values, " ");
    }

    kit::WebSchool m_school;
    Profile m_directory{DatabaseDirectoryFile(m_school.KuralimPath())};
    WorkCopy m_work{WebPaths::Find(m_school.Programs())};
    kit::DialogDriver m_dialogs;
};

TEST_F(WebSettings, EntriesFollowTheDirectoryAndAFailedCommitLosesNothing) {
    ASSERT_TRUE(m_work.Commit());
    ASSERT_TRUE(m_directory.SetInt("System", "GroupCount", 14));
    ASSERT_TRUE(m_work.Load());
    EXPECT_EQ(Values(1, "CHANGEDAY WHO") + Values(15, "CHANGEDAY"), "20050101120000 STANDARD-");
    {
        const kit::FailingDisk disk;
        EXPECT_FALSE(m_work.Commit());
    }
    EXPECT_EQ(m_school.WebSettings().GetInt("DB", "COUNT"), 23);
    ASSERT_TRUE(m_work.Commit());
    EXPECT_EQ(m_school.WebSettings().GetInt("DB", "COUNT"), 14);
}

TEST_F(WebSettings, NewStandardSettingsReachAllThatStaysPublished) {
    CWebPublishDlg window(m_work);
    window.show();
    EXPECT_TRUE(kit::VisibleText(window).contains("2005.01.01"));
    EXPECT_FALSE(kit::VisibleText(window).contains("記録3"));
    Click(window, "記録2の変換");
    Click(window, "次のページへ");
    Click(window, "次のページへ");
    EXPECT_EQ(kit::FindControl(window, "次のページへ"), nullptr);
    EXPECT_FALSE(kit::Control<QCheckBox>(window, "記録23の変換").isChecked());

    m_dialogs.Work("標準設定", [](QWidget& dialog) {
        Click(dialog, "名を非公開にする");
        Click(dialog, "変更");
    });
    Click(window, "標準設定の変更");
    Click(window, "前のページへ");
    Click(window, "前のページへ");
    EXPECT_EQ(m_work.Settings().Get(kStandardSection, "WHO"), "FIRST");
    EXPECT_EQ(Values(1, "HTML DELETE SPEFLG"), "ON OFF 1");
    EXPECT_EQ(Values(15, "HTML DELETE SPEFLG"), "ON OFF 1");
    EXPECT_EQ(Values(2, "HTML DELETE"), "OFF ON");
    EXPECT_EQ(Values(4, "HTML SPEFLG"), "OFF 0");

    ASSERT_TRUE(RemoveFile(m_school.HTTPPath() / "dbs1hed.htm"));
    m_dialogs.Answer("確認", "dbs1hed.htmが存在しません。", "OK").Answer("確認", "変換しないで終了", "いいえ");
    Click(window, "変換する");
    Click(window, "やめる");
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(Exists(m_work.Paths().SettingsFile()));
}

TEST_F(WebSettings, AnUnlistedDatabaseNeedsItsTwoAddresses) {
    CWebPublishDlg window(m_work);
    window.show();
    m_dialogs.Answer(kDatabaseDialog, "やめる");
    Click(window, "記録4の特別な設定");
    EXPECT_FALSE(kit::Control<QCheckBox>(window, "記録4の特別な設定").isChecked());

    m_dialogs.Work(kDatabaseDialog, [](QWidget& dialog) {
        EXPECT_EQ(kit::FindControl(dialog, "マップのページを作成しない"), nullptr);
        Click(dialog, "データベース一覧に載せない");
        kit::Enter(dialog, "開始ＵＲＬ（自動生成されます）", "Index.htm");
        kit::Enter(dialog, "終了後の飛び先のＵＲＬ", "　");
        Click(dialog, "データベース一覧に載せない");
        Click(dialog, "データベース一覧に載せない");
        Click(dialog, "変更");
        kit::Enter(dialog, "終了後の飛び先のＵＲＬ", "http://example.jp/ 　");
        Click(dialog, "変更");
    });
    m_dialogs.Answer("確認", "それでいいですね。", "OK").Answer("確認", "飛び先のＵＲＬが入力されていません。", "OK");
    m_dialogs.Answer("確認", "それでいいですね。", "OK");
    Click(window, "記録4の設定");
    EXPECT_EQ(Values(4, "HTML SPECIAL SPEFLG WHO DB PAGE MAP STARTURL ENDURL"),
              "ON ON 1 OFF OFF ON OFF Index.htm http://example.jp/");
    EXPECT_EQ(StartPages(m_work), (std::vector<Sjis>{"Index.htm", "index.htm"}));
}

TEST_F(WebSettings, StartPagesAreChecked) {
    m_work.Change([](IniText& settings) {
        Entry{Section::Databases, 2}.Set(settings, "SPECIAL", "ON");
        Entry{Section::Databases, 2}.Set(settings, "STARTURL", "image\\top.html");
    });
    const std::pair<Sjis, Sjis> refusals[] = {
        {"", "入力されていません"},          {"top", "拡張子がありません"},
        {"top.txt", ".html にしてください"}, {"Image/Top.HTML", "記録2 と同じ"},
        {"sub/a.htm", "sub フォルダが存在"}, {"./DBS1HED.htm", "使用できません"},
        {"../a.htm", "使用できません"},      {"/a.htm", "使用できません"},
        {"db/index.htm", "使用できません"},  {"BBS\\n000001\\a.htm", "使用できません"},
    };
    for (const auto& [typed, message] : refusals) {
        const auto objection = CheckStartPage(m_work, {Section::Databases, 1}, typed);
        EXPECT_TRUE(Holds(objection ? objection->message : Sjis(), message)) << typed;
    }
    EXPECT_FALSE(CheckStartPage(m_work, {Section::Databases, 2}, "Image/Top.HTML"));
}

TEST(Templates, GetTheSchoolsNameOnceAndEscaped) {
    const Sjis page = "<h1>○○学校</h1>○○学校の生徒たちが、○○学校の生徒会";
    const auto filled = [&](int type, const Sjis& name) {
        return FillPlaceholders(page, IniText::Parse(Format("[System]\r\nSchool=%d\r\nSchoolName=%s\r\n", type, name)));
    };
    EXPECT_EQ(filled(1, "A&B"), "<h1>A&amp;B</h1>A&amp;Bの児童たちが、A&amp;Bの生徒会");
    EXPECT_EQ(filled(2, "新○○学校"), "<h1>新○○学校</h1>新○○学校の生徒たちが、新○○学校の生徒会");
    EXPECT_EQ(filled(0, "A"), page);
}

}  // namespace
}  // namespace kuralim::publishing
