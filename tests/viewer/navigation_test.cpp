#include <QListView>
#include <filesystem>
#include <functional>

#include "base/files.h"
#include "desktop/clipboard.h"
#include "kit/gif_builder.h"
#include "kit/media.h"
#include "kit/qt/sample_pictures.h"
#include "kit/run_of_its_own.h"
#include "viewer/links.h"
#include "viewer_fixture.h"

namespace kuralim::viewer {
namespace {

using kit::Click;
using kit::NoteBuilder;
using Navigation = ViewerTest;

constexpr char kJumpDialog[] = "どのページにジャンプする？";

TEST_F(Navigation, ButtonsFollowThePagesSettingsAndEnterLeavesFromTheLastPage) {
    NoteBuilder note = NumberedPages(3);
    note.Model().pages[1].hideNext = note.Model().pages[1].hideBack = true;
    Show(note);
    EXPECT_FALSE(kit::Control(*frame, "前のページへ").isEnabled());
    Click(*frame, "次のページへ");
    EXPECT_TRUE(kit::VisibleText(*frame).contains("[2ページ/3]"));
    EXPECT_FALSE(kit::Control(*frame, "前のページへ").isEnabled());
    View().GoOn();
    EXPECT_EQ(PageText(), "2");

    Show(note, {"-P03"});
    View().GoOn();
    EXPECT_TRUE(kit::ProcessEventsUntil([&] { return !frame->isVisible(); }));
}

TEST_F(Navigation, PagesTurnByTimerAndAfterMusic) {
    NoteBuilder note;
    note.AutoTurn(1, 3).NewPage().NewPage().Music(kit::MakeWav(), NoteMusic::kTurnPageAtEnd | 2);
    note.Page().hideNext = true;
    note.NewPage();
    Show(note);
    EXPECT_TRUE(kit::ProcessEventsUntil([&] { return View().CurrentPage() == 3; }));
    View().Execute(Command::HistoryBack);
    View().Execute(Command::HistoryBack);
    EXPECT_EQ(View().CurrentPage(), 0) << "page 2 was jumped over";
}

TEST_F(Navigation, TheHistoryLeadsBackAndForthAcrossNotes) {
    ClientScreen database("データベース名：理科");
    NumberedPages(3, "べつ").Save(notes / "C0012345.NTD");
    Show(NoteBuilder().Link(2, "a").NewPage().Link("note:c0012345.* -J2", "b"), {"-D"});
    ClickHotspot();
    ClickHotspot();
    EXPECT_EQ(PageText(), "3");
    EXPECT_EQ(database.Command(1), std::pair(1018, 12345));

    for (const auto& [step, text] : {std::pair<Command, Sjis>{Command::HistoryBack, "b"},
                                     {Command::HistoryBack, "a"},
                                     {Command::HistoryBack, "a"},
                                     {Command::HistoryForward, "b"},
                                     {Command::HistoryForward, "3"},
                                     {Command::HistoryForward, "3"}}) {
        View().Execute(step);
        EXPECT_EQ(PageText(), text);
    }
    frame.reset();
    EXPECT_EQ(database.Command(4), std::pair(1017, 0));
    EXPECT_FALSE(Exists(pc.temp / "KRV1000.TMP"));
}

TEST_F(Navigation, AViewerStartedOnAPageHandsJumpsToTheClient) {
    ClientScreen database("データベース名：理科");
    const NoteBuilder note = NumberedPages(1).NewPage().Link("NOTE:C0012345.* -J2", "b");
    Show(note, {"-D", "-P02"});
    ClickHotspot();
    EXPECT_EQ(database.Command(1), std::pair(1019, 12345 + 3 * 16777216));
    EXPECT_TRUE(kit::ProcessEventsUntil([&] { return !frame->isVisible(); }));

    Show(note, {"-P00"});
    EXPECT_EQ(PageText(), "b");
}

TEST_F(Navigation, RefusesLinksThatLeadNowhereOrOutOfTheFolder) {
    NumberedPages(1).Save(notes / "SUB/C1.NTD");
    NumberedPages(1).Save(notes / "C2.NTD");
    const std::pair<Sjis, QString> cases[] = {
        {"NOTE:SUB\\C1.*", "ノートが無い"}, {"NOTE:SUB\\..\\C2.*", "ノートが無い"}, {"NOTE:C2", "ノートが無い"},
        {"NOTE:C2.* -J1", "ページが無い"},  {"NOTE:C2.* -J-1", "ページが無い"},
    };
    Configure("[Config]\nMenuDispChange=ON\n");
    pc.temp.Put("LOGIN.DAT", "[Config]\nClasID=10101\n");
    for (const auto& [target, message] : cases) {
        Show(NoteBuilder().Link(target, "a").Link(9, "b"));
        dialogs.Answer(kBox, message, "はい");
        ClickHotspot(0);
        ClickHotspot(1);
        EXPECT_EQ(PageText(), "ab");
    }
}

TEST_F(Navigation, AnAddressInTheTextRunsToTheBlankAndOpensEncoded) {
    const kit::ScratchFolder tools;
    const kit::ScopedVariable path{"PATH", tools.Root().Utf8()};
    const Path script = tools.Put("xdg-open", "#!/bin/sh\nprintf %s \"$1\" >\"$0.got\"\n");
    std::filesystem::permissions(script.Native(), std::filesystem::perms::owner_all);
    Configure("[Viewer]\nAutoURLJump=ON\n");
    Show(NoteBuilder().Text("http://a.jp/あい x"));
    ASSERT_EQ(View().Page().hotspots.size(), 14u);
    EXPECT_EQ(View().Page().hotspots.back().link->target, "http://a.jp/あい");
    ClickHotspot(13);
    EXPECT_TRUE(kit::ProcessEventsUntil(
        [&] { return ReadText(tools / "xdg-open.got").ValueOr({}) == "http://a.jp/%E3%81%82%E3%81%84"; }));
}

TEST(Hover, SaysWhereALinkLeads) {
    const auto describe = [](page::Link link) {
        const HoverTexts texts = DescribeHotspot({{}, std::make_shared<page::Link>(link)});
        return texts.tip + "|" + texts.status;
    };
    EXPECT_EQ(describe({3}), "|3ページにジャンプ");
    EXPECT_EQ(describe({0, "NOTE:C0012003.* -J1"}), "|情報 12.3の2ページへ");
    EXPECT_EQ(describe({0, "NOTE:C0012000.*"}), "|情報 12の1ページへ");
    EXPECT_EQ(describe({0, "HTTP://a/"}), "|HTTP://a/にジャンプ");
    EXPECT_EQ(describe({3, {}, "こたえ"}), "こたえ|");
    EXPECT_EQ(describe({3, {}, "　"}), "|");
}

TEST_F(Navigation, ADamagedPageCanBeReadAgainOrLeft) {
    const Bytes whole = NumberedPages(3).Encode();
    ASSERT_TRUE(Start(notes.Put("A.NTD", Slice(whole, 0, whole.size() - 5))));
    Click(*frame, "次のページへ");
    dialogs.Answer(kBox, "終わりまでノートを読み込めませんでした。", "やめる");
    Click(*frame, "次のページへ");
    EXPECT_EQ(PageText(), "2");

    notes.Put("A.NTD", whole);
    dialogs.Answer(kBox, "もう一度読んでみますか？", "もう一度読む");
    Click(*frame, "次のページへ");
    EXPECT_EQ(PageText(), "3");

    dialogs.Answer(kBox, "読み込めないフォーマットの絵", "はい");
    Show(NoteBuilder().Picture(ToBytes("?")));
}

// A GIF of one image is a still on its logical screen, its image cut to that screen; one whose screen is above the size
// limit takes no room, an animation's as a still's, one without a screen is still, and a picture that fails leaves its
// page readable.
TEST_F(Navigation, NoPictureKeepsTheReaderFromTheTextAfterItOrTheNextPage) {
    const Bytes largerThanItsScreen = kit::BuildGif(32, 24, {0xFF0000}, {{.width = 64, .height = 48, .indices = {0}}});
    const Bytes onAHugeScreen = kit::BuildGif(3000, 3000, {0x0000FF}, {{.width = 64, .height = 48, .indices = {0}}});
    const kit::GifImage image{.width = 64, .height = 48, .indices = {0}};
    const Bytes animatedOnAHugeScreen = kit::BuildGif(3000, 3000, {0x00FF00}, {image, image});
    const Bytes animatedWithoutAScreen = kit::BuildGif(0, 0, {0x00FF00}, {image, image});
    NoteBuilder note;
    note.Text("1").Picture(largerThanItsScreen).Picture(onAHugeScreen).Picture(animatedOnAHugeScreen);
    note.Picture(animatedWithoutAScreen).Text("あと");
    note.NewPage().Text("2").Picture(ToBytes("GIF89a, and then nothing")).Text("あと");
    note.NewPage().Text("3");
    Show(note);
    EXPECT_TRUE(dialogs.IsDone());
    EXPECT_TRUE(ToQt(PageText()).contains("あと"));
    kit::SaveScreenshot(*frame, "viewer-still-gifs");

    dialogs.Answer(kBox, "ノートデータの中にある絵を開くことができませんでした。", "はい");
    Click(*frame, "次のページへ");
    EXPECT_TRUE(dialogs.IsDone());
    EXPECT_TRUE(ToQt(PageText()).startsWith("2"));
    EXPECT_TRUE(ToQt(PageText()).contains("あと"));
    Click(*frame, "次のページへ");
    EXPECT_EQ(PageText(), "3");
}

/// A note whose picture is far larger than the memory left: reading it runs out of memory.
struct AViewerShortOfMemory : ViewerTest {
    void TestBody() override {
        const Bytes png = kit::SolidPng(5, 5, Qt::red);
        NoteBuilder note;
        note.Text("まえ").Picture(png);
        const Path large = note.SaveGrown(notes / "C0001000.NTD", png, 512U << 20);
        const kit::ShortAddressSpace shortOfMemory(std::size_t{256} << 20);
        dialogs.Answer(kBox, "メモリが足りないため、ノートを開けませんでした。", "はい");
        ASSERT_TRUE(Start(large));
        EXPECT_TRUE(kit::ProcessEventsUntil([&] { return dialogs.IsDone(); }));
        EXPECT_EQ(PageText(), "まえ");
    }
};

void ShowsThePageOfAPictureLargerThanTheMemoryLeft() {
    AViewerShortOfMemory().TestBody();
}

TEST(NavigationShort, APictureLargerThanTheMemoryLeftIsToldAndItsPageShown) {
    kit::InARunShortOfAddressSpace(ShowsThePageOfAPictureLargerThanTheMemoryLeft);
}

TEST_F(Navigation, ThumbnailsBelongToTheNoteOnScreen) {
    NumberedPages(7).Save(notes / "C2.NTD");
    Show(NoteBuilder().NewPage().Link("NOTE:C2.*", "a"));
    dialogs.Work(kJumpDialog, [](QWidget& dialog) {
        EXPECT_EQ(kit::FindControl(dialog, "ｼﾞｬﾝﾌﾟ前のﾍﾟｰｼﾞへ"), nullptr);
        kit::DoubleClickItem(dialog, "ページ", "2ページ");
    });
    Click(*frame, "ジャンプ");
    ClickHotspot();
    dialogs.Work(kJumpDialog, [](QWidget& dialog) {
        for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Left, Qt::Key_Home}) {
            QTest::keyClick(&kit::Control<QListView>(dialog, "ページ"), key);
        }
        Click(dialog, "次へ");
    });
    Click(*frame, "ジャンプ");
    EXPECT_EQ(PageText(), "6");

    dialogs.Answer(kJumpDialog, "ｼﾞｬﾝﾌﾟ前のﾍﾟｰｼﾞへ");
    Click(*frame, "ジャンプ");
    EXPECT_EQ(PageText(), "1");
}

TEST_F(Navigation, ThePageNumberIsChecked) {
    Configure("[Viewer]\nPageThumbnailDsp=OFF\n");
    Show(NumberedPages(5));
    dialogs.Work(kJumpDialog, [](QWidget& dialog) {
        kit::SaveScreenshot(dialog, "viewer-page-number");
        kit::Enter(dialog, "ページ", "6");
        Click(dialog, "次へ");
        for (const char* button : {"≪", ">|", "≫", "≪", "次へ"}) {
            Click(dialog, button);
        }
    });
    dialogs.Answer(kBox, "そのページへはジャンプできません", "はい");
    Click(*frame, "ジャンプ");
    EXPECT_EQ(PageText(), "4");
}

// While the reader picks a page by number or reads who wrote the note, the page's pictures go on moving; over the
// page pictures they would only distract.
TEST_F(Navigation, PicturesMoveUnderTheAuthorAndPageNumberDialogs) {
    const struct {
        const char* settings;
        const char* button;
        const char* caption;
        const char* close;
        bool moves;
    } cases[] = {
        {"", "だれが書いたの？", "だれが書いたの？", "はい", true},
        {"[Viewer]\nPageThumbnailDsp=OFF\n", "ジャンプ", kJumpDialog, "やめる", true},
        {"", "ジャンプ", kJumpDialog, "やめる", false},
    };
    for (const auto& dialog : cases) {
        SCOPED_TRACE(dialog.settings + std::string(dialog.button));
        Configure(Sjis::FromUtf8(dialog.settings));
        Show(NoteBuilder().Picture(BlinkingGif()).NewPage());
        const auto colour = [&] { return View().Page().image.pixelColor(4, 4); };
        ASSERT_TRUE(Moves(colour));
        bool held = false;
        dialogs.Work(dialog.caption, [&](QWidget& shown) {
            held = dialog.moves ? Moves(colour) : StandsStill(colour);
            Click(shown, dialog.close);
        });
        Click(*frame, dialog.button);
        EXPECT_TRUE(dialogs.IsDone());
        EXPECT_TRUE(held) << (dialog.moves ? "the pictures stood still" : "the pictures moved");
    }
}

// As in the editor, Enter answers a dialog with its default button, whichever control has the focus.
TEST_F(Navigation, EnterPressesTheDefaultButtonOfTheJumpAndAuthorDialogs) {
    const struct {
        const char* settings;
        const char* button;
        const char* caption;
        std::function<void(QWidget&)> before;
        const char* pageAfter;
    } cases[] = {
        {"[Viewer]\nPageThumbnailDsp=OFF\n", "ジャンプ", kJumpDialog,
         [](QWidget& dialog) { kit::Enter(dialog, "ページ", "3"); }, "3"},
        {"", "ジャンプ", kJumpDialog,
         [](QWidget& dialog) { QTest::keyClick(&kit::Control<QListView>(dialog, "ページ"), Qt::Key_Right); }, "2"},
        {"", "だれが書いたの？", "だれが書いたの？", [](QWidget&) {}, "1"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.settings + std::string(test.button));
        Configure(Sjis::FromUtf8(test.settings));
        Show(NumberedPages(4));
        bool closed = false;
        dialogs.Work(test.caption, [&](QWidget& dialog) {
            test.before(dialog);
            kit::PressKey(dialog, Qt::Key_Return);
            closed = !dialog.isVisible();
            if (!closed) {
                dynamic_cast<QDialog&>(dialog).reject();
            }
        });
        Click(*frame, test.button);
        EXPECT_TRUE(closed);
        EXPECT_EQ(PageText(), test.pageAfter);
    }
}

TEST_F(Navigation, TheAuthorIsAddedToTheAddressBookOnce) {
    Show(NoteBuilder().Field(NoteField::ClassId, "000000").Field(NoteField::Organisation, "a@b.jp"), {"-M", "-A"});
    const QString add = "自分のｱﾄﾞﾚｽ帳に加える";
    std::optional<ClientScreen> mail;
    dialogs.Work("だれが書いたの？", [&](QWidget& dialog) {
        kit::SaveScreenshot(dialog, "viewer-outside-author");
        EXPECT_TRUE(kit::VisibleText(dialog).contains("送られた日："));
        Click(dialog, add);
        mail.emplace("電子メール");
        Click(dialog, add);
        Click(dialog, "はい");
    });
    Click(*frame, "だれが書いたの？");
    EXPECT_EQ(mail->Command(1), std::pair(1020, 0));
    dialogs.Work("だれが書いたの？", [&](QWidget& dialog) {
        EXPECT_FALSE(kit::Control(dialog, add).isEnabled());
        Click(dialog, "はい");
    });
    Click(*frame, "だれが書いたの？");
}

TEST_F(Navigation, APageIsCopiedOnceAsPictureAndText) {
    Show(NoteBuilder().Text("あ\nい").Video("AVI", kit::MakeAvi(), 0, 0).NewPage());
    Click(*frame, "クリップボードにコピー");
    EXPECT_EQ(desktop::ClipboardText(), "あ\r\nい");
    EXPECT_EQ(desktop::ClipboardPicture().pixelColor(40, 40), QColor(0, 160, 220)) << "the video's first frame";
    EXPECT_FALSE(View().IsEnabled(Command::Copy));
    Click(*frame, "次のページへ");
    EXPECT_TRUE(View().IsEnabled(Command::Copy));
}

}  // namespace
}  // namespace kuralim::viewer
