#include <gmock/gmock.h>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "editor/dialogs/dialog_fixture.h"
#include "editor/dialogs/jump_target_dialog.h"
#include "editor/dialogs/jump_targets.h"
#include "editor/dialogs/page_button_dialogs.h"
#include "editor/dialogs/page_list_dialog.h"
#include "editor/dialogs/page_number_dialog.h"
#include "editor/dialogs/title_dialog.h"

namespace kuralim::editor {
namespace {

using namespace kit;
using testing::ElementsAre;
using PageDialogs = DialogFixture;

constexpr char kJumpCaption[] = "どこへジャンプする？";

QString Field(QWidget& dialog, const QString& name) {
    return Control<QLineEdit>(dialog, name).text();
}

QImage ColouredPage(int page) {
    QImage image(618, 395, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(page * 40 % 360, 90, 255));
    return page == 1 ? QImage() : image;
}

TEST(JumpTargets, InformationNumbers) {
    EXPECT_EQ(MakeInformationTarget("12", 0), "NOTE:C0012000.*");
    EXPECT_EQ(MakeInformationTarget("１２。３", 1), "NOTE:C0012003.*");
    EXPECT_EQ(MakeInformationTarget("12,3", 4), "NOTE:C0012003.* -J3");
    for (const Sjis& typed : Sjis(",10000,1.1000,-1,+1,1a,1.x,1.2.3,.5").Split(',')) {
        EXPECT_EQ(MakeInformationTarget(typed, 1), std::nullopt) << typed;
    }
}

TEST_F(PageDialogs, PageNumberIsSteppedAndChecked) {
    dialogs.Work("このページを何ページにする？", [](QWidget& box) {
        Enter(box, "ページ", "6");
        Click(box, "次へ");
        QString seen = Field(box, "ページ");
        for (const char* step : {">|", "≫", "≪", "|<", "≪"}) {
            Click(box, step);
            seen += Field(box, "ページ");
        }
        EXPECT_EQ(seen, "255411");
        SaveScreenshot(box, "page-number");
        Enter(box, "ページ", "３ペ");
        Click(box, "次へ");
    });
    Expect(MessageId::CannotJumpToPage);
    EXPECT_EQ(CPageNumberDlg(messages, 1, 5).Run(), 2);
}

TEST_F(PageDialogs, JumpTargetIsCheckedBeforeTheDocumentIsTouched) {
    std::vector<JumpLink> links;
    const auto linker = [&](const JumpLink& link) {
        links.push_back(link);
        return links.size() == 1 ? LinkResult::TooManyTargets : LinkResult::Linked;
    };
    dialogs.Work(kJumpCaption, [](QWidget& box) {
        EXPECT_EQ(Field(box, "情報の番号") + " " + Field(box, "ページ"), "12.3 4");
        SaveScreenshot(box, "jump-information");
        Choose(box, "ジャンプの種類", "他のページへジャンプ");
        Enter(box, "ページ", "4");
        Click(box, "次へ");
        Choose(box, "ジャンプの種類", "ホームページへジャンプ");
        for (const char* address : {"www", "FTP://", "ftp://a/b"}) {
            Enter(box, "アドレス", address);
            Click(box, "次へ");
        }
        SaveScreenshot(box, "jump-web");
        Click(box, "次へ");
    });
    for (const MessageId id : {MessageId::JumpPageMissing, MessageId::BadWebAddress, MessageId::EnterWebAddress,
                               MessageId::TooManyJumpTargets}) {
        Expect(id);
    }
    const JumpSelection linked{.text = "あさがお", .link = {0, "NOTE:C0012003.* -J3", "見てね"}, .pageCount = 3};
    EXPECT_TRUE(CJumpTargetDlg(messages, linked, linker).Run());
    EXPECT_EQ(links, std::vector(2, JumpLink{0, "ftp://a/b", "見てね"}));

    dialogs.Answer(kJumpCaption, "次へ");
    EXPECT_FALSE(CJumpTargetDlg(messages, {.currentPage = 1, .pageCount = 3}, linker).Run());

    dialogs.Answer(kJumpCaption, "次へ");
    EXPECT_TRUE(CJumpTargetDlg(messages, {.textToPageEnd = "HTTP://a.jp/~bを見よう"}, linker).Run());
    EXPECT_EQ(links.back().target, "HTTP://a.jp/~b");
}

TEST_F(PageDialogs, AutomaticJumpReplacesTheTurnAfterMusicOnlyWhenAgreed) {
    dialogs.Work("次ページボタン", [](QWidget& box) {
        Click(box, "自動でジャンプ");
        EXPECT_FALSE(Control(box, "秒").isEnabled());
        Click(box, "自動でジャンプ");
        Enter(box, "秒", "15");
        Enter(box, "ページ", "99");
        SaveScreenshot(box, "next-page-button");
        Click(box, "決めた");
    });
    Expect(MessageId::GiveUpTurnAfterMusic, "やめる");
    Expect(MessageId::GiveUpTurnAfterMusic);
    EXPECT_EQ(CNextPageButtonDlg(messages, {.turnsAfterMusic = true}, 0, 5).Run(), (NextPageSettings{15, 5}));

    dialogs.Work("次ページボタン", [](QWidget& box) {
        Enter(box, "秒", "-3");
        Enter(box, "ページ", "2");
        Click(box, "［次ページボタン］をかくす。");
        Click(box, "決めた");
    });
    EXPECT_EQ(CNextPageButtonDlg(messages, {15, 5}, 0, 5).Run(), (NextPageSettings{0, 0, true}));
}

TEST_F(PageDialogs, TitleFitsTheHeaderAndTakesSymbols) {
    CNoteTitleDlg dialog(messages, {});
    dialog.OfferSymbols([&] { Type(dialog.TitleField(), "★★"); });
    dialogs.Work("新しいノートの題名は？", [&](QWidget& box) {
        EXPECT_TRUE(VisibleText(box).contains("新しいノートの題名は？")) << "without a title bar too";
        Click(box, "次へ");
        Enter(box, "題名", QString(39, 'a'));
        EXPECT_EQ(Field(box, "題名").size(), 38);
        Enter(box, "題名", QString(30, u'あ'));
        Click(box, "記号");
        SaveScreenshot(box, "title");
        Click(box, "次へ");
    });
    Expect(MessageId::EnterNoteTitle);
    EXPECT_EQ(dialog.Run(), ToSjis(QString(30, u'あ') + "★"));
}

TEST_F(PageDialogs, PagesAreDraggedAndDeleted) {
    dialogs.Work("ページのならびかえ", [](QWidget& box) {
        QWidget* grid = Control<CPageListWnd>(box, "ページ").viewport();
        const auto drag = [&](QPoint from, QPoint to) {
            QTest::mousePress(grid, Qt::LeftButton, {}, from);
            QTest::mouseMove(grid, to);
            SaveScreenshot(box, "page-list");
            QTest::mouseRelease(grid, Qt::LeftButton, {}, to);
        };
        drag({90, 50}, {220, 50});   // Just after itself.
        drag({90, 50}, {500, 200});  // Past the end: 1 2 3 4 0.
        drag({90, 190}, {160, 60});  // Into the right third of the first: 1 4 2 3 0.
        PressKey(box, Qt::Key_Right);
        PressKey(box, Qt::Key_Delete);
        PressKey(box, Qt::Key_Left, Qt::ControlModifier);
        Click(box, "次へ");
    });
    dialogs.Answer(ToQt(words.Caption()), "「３ページ」をすてます。", "はい");
    const auto result = CPageListDlg(messages, {.pageCount = 5, .reorder = true}, ColouredPage).Run();
    ASSERT_TRUE(result);
    EXPECT_THAT(result->order, ElementsAre(1, 3, 4, 0));
    EXPECT_EQ(result->position, 1);

    dialogs.Work("ページのならびかえ", [](QWidget& box) {
        PressKey(box, Qt::Key_Delete);
        PressKey(box, Qt::Key_Delete);
        Click(box, "次へ");
    });
    dialogs.Answer(ToQt(words.Caption()), "はい");
    EXPECT_THAT(CPageListDlg(messages, {.reorder = true}, ColouredPage).Run()->order, ElementsAre());
}

// Above the pages the buttons stay in reach however far the list has scrolled.
TEST_F(PageDialogs, PageListPutsItsButtonsAboveThePagesAtTheirRightEnd) {
    const QString hint = "ページをならびかえよう。（マウスで選んで動かし「次へ」をおそう）";
    for (const bool reorder : {false, true}) {
        CPageListDlg dialog(messages, {.pageCount = 7, .reorder = reorder}, ColouredPage);
        dialog.show();
        const auto place = [&](const QString& name) {
            QWidget& control = Control(dialog, name);
            return QRect(control.mapTo(&dialog, QPoint()), control.size());
        };
        const QRect pages = place("ページ");
        const QRect cancel = place("やめる");
        const QRect next = place("次へ");
        SCOPED_TRACE(reorder);
        EXPECT_LT(cancel.bottom(), pages.top());
        EXPECT_EQ(cancel.right(), pages.right());
        EXPECT_EQ(next.right() + 1 + 4, cancel.left());
        EXPECT_EQ(next.top(), cancel.top());
        const auto labels = dialog.findChildren<QLabel*>();
        const auto text = std::ranges::find(labels, hint, &QLabel::text);
        EXPECT_EQ(text != labels.end() && (*text)->isVisible(), reorder);
        if (text != labels.end()) {
            const QRect shown((*text)->mapTo(&dialog, QPoint()), (*text)->size());
            EXPECT_EQ(shown.left(), pages.left());
            EXPECT_LE(std::abs(shown.center().y() - cancel.center().y()), 1);
        }
        SaveScreenshot(dialog, reorder ? "page-list-reorder" : "page-list-jump");
    }
}

TEST_F(PageDialogs, PageListOpensAtTheCurrentPageAndRendersOnlyWhatShows) {
    int rendered = 0;
    dialogs.Work("どのページにジャンプする？", [](QWidget& box) {
        const QScrollBar& rows = *Control<CPageListWnd>(box, "ページ").verticalScrollBar();
        EXPECT_TRUE(ProcessEventsUntil([&] { return rows.value() == 16; }));
        box.grab();
        PressKey(box, Qt::Key_Delete);
        PressKey(box, Qt::Key_End);
        EXPECT_EQ(rows.value(), 30);
        DoubleClickItem(box, "ページ", "99ページ");
    });
    const auto render = [&](int page) { return ++rendered, ColouredPage(page); };
    const auto result = CPageListDlg(messages, {.pageCount = 99, .currentPage = 49, .threeRows = true}, render).Run();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->position, 98);
    EXPECT_EQ(result->order.size(), 99U);
    EXPECT_LT(rendered, 40);
}

}  // namespace
}  // namespace kuralim::editor
