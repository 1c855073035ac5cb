#include <QInputMethodEvent>
#include <QMenu>
#include <QTest>

#include "editor/core/page_layers/page_painter.h"
#include "editor_fixture.h"
#include "kit/gif_builder.h"
#include "kit/media.h"
#include "page/page_colours.h"
#include "page/renderer.h"
#include "pictures/qt_text.h"

namespace kuralim::editor {
namespace {

class ViewTest : public EditorTest {
protected:
    void Compose(const QString& text) {
        QInputMethodEvent event(text, {});
        QCoreApplication::sendEvent(&app->View(), &event);
    }
    void Drag(QPoint from, QPoint to) {
        QTest::mousePress(&app->View(), Qt::LeftButton, {}, from);
        QTest::mouseMove(&app->View(), to);
        QTest::mouseRelease(&app->View(), Qt::LeftButton, {}, to);
    }
    QImage Page() { return app->View().GetPageBitmap().copy(); }
    /// A key as the window system hands it to the page.
    void Key(const QString& text) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, {}, text);
        QCoreApplication::sendEvent(&app->View(), &key);
    }
    QRect ImeCaret() { return app->View().inputMethodQuery(Qt::ImCursorRectangle).toRect(); }
};

QRect PixelsOf(const QImage& image, const QColor& colour) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

TEST_F(ViewTest, StyledTextLooksTheSameAfterSavingAndReopening) {
    ASSERT_TRUE(Start());
    Type("あさがおの日記");
    Run(Command::SizeVeryLarge);
    Press(Qt::Key_Return);
    Run(Command::SizeNormal);
    Type("きょう、花がさいた〜。é😀か\u3099");
    QTest::keyClicks(&app->View(), "OK");
    EXPECT_EQ(ShownText(), "あさがおの日記\nきょう、花がさいた～。がOK");

    Drag({66, 40}, {130, 40});
    Run(Command::StyleBold);
    Press(Qt::Key_Left, Qt::ShiftModifier, 4);
    Text().SetSelectionColour(9, false);
    EXPECT_EQ(Text().Grid().CellAt({4, 1}), CharacterCell(Sjis("花").Codes()[0], {.style = 1, .colour = 9}));
    const QImage written = Page();
    Finish();

    ASSERT_TRUE(Start({"-N1"}));
    EXPECT_EQ(Page(), written);
}

TEST_F(ViewTest, TextBeingComposedShowsAtTheCaretInBothDirections) {
    for (const WritingMode mode : {WritingMode::Horizontal, WritingMode::Vertical}) {
        const bool vertical = mode == WritingMode::Vertical;
        ASSERT_TRUE(Open(kit::NoteBuilder().Writing(mode).Text("きょうは「はれ」。")));
        Press(vertical ? Qt::Key_Down : Qt::Key_Right, {}, 4);
        const QRect caret = ImeCaret();

        Compose("とても");
        const QImage composing = Page();
        kit::SaveScreenshot(app->Frame(), vertical ? "editor-compose-vertical" : "editor-compose");
        EXPECT_EQ(ImeCaret(), caret.translated(vertical ? QPoint(0, 48) : QPoint(48, 0)));
        EXPECT_FALSE(app->Doc().IsModified());

        Type("とても");
        EXPECT_EQ(ShownText(), "きょうはとても「はれ」。");
        EXPECT_EQ(Page(), composing);
    }
    Run(Command::Read);
    EXPECT_FALSE(app->View().testAttribute(Qt::WA_InputMethodEnabled));
}

TEST_F(ViewTest, LinesBreakWhereTheViewerBreaksThem) {
    Configure("EnterMark", "OFF");
    const Sjis sentence = "あさがおの花が、ABC 3つさきました。";
    for (const WritingMode mode : {WritingMode::Horizontal, WritingMode::Vertical, WritingMode::Manuscript}) {
        kit::NoteBuilder builder;
        builder.Writing(mode).Text(sentence + sentence + sentence).Picture(MakePng({90, 60})).Text(sentence);
        builder.Sound(kit::MakeWav()).Text(sentence + "\n\n" + sentence);
        ASSERT_TRUE(Open(builder));
        page::RenderOptions options;
        options.fonts = builder.Model().fonts;
        const QImage read = page::PageRenderer().Render(builder.Page(), options).image;
        EXPECT_TRUE(Page() == read) << static_cast<int>(mode);
    }
}

TEST_F(ViewTest, APictureStepsThroughTheScalesByKeyAndByItsHandle) {
    ASSERT_TRUE(Open(kit::NoteBuilder().Text("あ").Picture(MakePng({200, 200}))));
    const auto size = [&] { return app->Doc().Objects().ObjectSize(Text().Grid().CellAt({1, 0})); };
    QTest::mouseClick(&app->View(), Qt::LeftButton, {}, {100, 100});
    kit::SaveScreenshot(app->Frame(), "editor-handles");
    Drag({214, 100}, {234, 100});
    EXPECT_EQ(size(), QSize(200, 200)) << "too near the edge";
    Drag({214, 100}, {250, 100});
    EXPECT_EQ(size(), QSize(244, 244));

    Press(Qt::Key_Down, Qt::ControlModifier, 3);
    EXPECT_EQ(size(), QSize(300, 300)) << "the next step would leave the page";
    Press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(size(), QSize(244, 244));
    Run(Command::Undo);
    EXPECT_EQ(size(), QSize(200, 200));
}

TEST_F(ViewTest, ADoubleClickSelectsAWholeLinkAndStylesNeedASelection) {
    ASSERT_TRUE(Open(kit::NoteBuilder().Text(Sjis::Repeat('x', 74)).Link(2, "つぎのページ").Text("へ").NewPage()));
    dialogs.Work("ヒント", [](QWidget& box) {
        kit::SaveScreenshot(box, "editor-drag-hint");
        kit::Click(box, "はい");
    });
    kit::Click(app->Frame(), "文字のかざり");

    QTest::mouseDClick(&app->View(), Qt::LeftButton, {}, {20, 20});
    EXPECT_EQ(PlainText(Text().CollectRecords().cells), "つぎのページ");
}

TEST_F(ViewTest, ShiftClickExtendsTheSelectionAndDraggingBackClearsIt) {
    ASSERT_TRUE(Open(kit::NoteBuilder().Text("あいうえおかきくけこ")));
    const auto selected = [&] {
        return Text().Caret().IsSelectionActive() ? PlainText(Text().CollectRecords().cells) : Sjis("-");
    };
    Drag({2, 5}, {34, 5});
    EXPECT_EQ(selected(), "あい");
    QTest::mouseClick(&app->View(), Qt::LeftButton, Qt::ShiftModifier, {66, 5});
    EXPECT_EQ(selected(), "あいうえ") << "from the anchor of the drag";
    QTest::mouseClick(&app->View(), Qt::LeftButton, {}, {66, 5});
    EXPECT_EQ(selected(), "-");

    QTest::mousePress(&app->View(), Qt::LeftButton, {}, {2, 5});
    QTest::mouseMove(&app->View(), {50, 5});
    QTest::mouseMove(&app->View(), {2, 5});
    EXPECT_EQ(selected(), "-") << "back on the anchor";
    QTest::mouseRelease(&app->View(), Qt::LeftButton, {}, {2, 5});
}

TEST_F(ViewTest, UndoBringsBackADeletedPictureWithItsFile) {
    ASSERT_TRUE(Open(kit::NoteBuilder().Text("え").Picture(MakePng({30, 30})).NewPage()));
    const QImage before = Page();
    Run(Command::SelectAll);
    Press(Qt::Key_Backspace);
    EXPECT_EQ(ShownText(), "");
    Run(Command::Undo);
    EXPECT_EQ(Page(), before);
    EXPECT_FALSE(app->Commands().IsEnabled(Command::Undo));
}

TEST_F(ViewTest, TypingUpToTheLastCellOfThePageEndsInTheRefusalAndTheNoteHoldsWhatThePageShows) {
    const QString typed = QString("一二三四五六七八九十").repeated(150);
    for (const WritingMode mode : {WritingMode::Horizontal, WritingMode::Vertical}) {
        ASSERT_TRUE(Open(kit::NoteBuilder().Writing(mode)));
        bool refused = false;
        dialogs.Work(kCaption, [&](QWidget& box) {
            refused = true;
            kit::Click(box, "はい");
        });
        qsizetype count = 0;
        for (; count < typed.size() && !refused; ++count) {
            Key(typed.at(count));
        }
        ASSERT_TRUE(refused);
        EXPECT_EQ(ShownText(), ToSjis(typed.left(count - 1))) << "the text turns round at the page's last cell";
        const Sjis shown = ShownText();
        Finish();
        EXPECT_EQ(SavedText(), shown);
    }
}

TEST_F(ViewTest, OneBoxRefusesTypingOnAFullPageAndWhatWasQueuedBehindItGoesNowhere) {
    ASSERT_TRUE(Open(kit::NoteBuilder().Text(Join(std::vector<Sjis>(2000, "あ"), ""))));
    const Sjis full = ShownText();
    dialogs.Work(kCaption, [&](QWidget& box) {
        // An input method commits, and a screen reader hands keys on, past the box's modality.
        Key("a");
        Type("い");
        QCoreApplication::processEvents();
        QCoreApplication::postEvent(&app->View(), new QKeyEvent(QEvent::KeyPress, Qt::Key_B, {}, "b"));
        kit::Click(box, "はい");
    });
    Key("zz");
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.IsDone());
    EXPECT_EQ(ShownText(), full);

    Press(Qt::Key_Delete);
    EXPECT_EQ(ShownText(), full.Left(full.size() - 2)) << "the page takes keys again after the box";
}

TEST_F(ViewTest, TheWritingTurnsOnlyWhereThePageStillShowsAllItsText) {
    const auto lines = [](int count) { return Join(std::vector<Sjis>(count, "あ"), "\n"); };
    const struct {
        WritingMode from;
        Sjis text;
        bool withControl;
        WritingMode to;
    } cases[] = {
        {WritingMode::Vertical, lines(30), false, WritingMode::Vertical},
        {WritingMode::Horizontal, Sjis::Repeat('-', 24 * 38).Replaced("-", "あ"), true, WritingMode::Horizontal},
        {WritingMode::Vertical, lines(20), false, WritingMode::Horizontal},
    };
    for (const auto& [from, text, withControl, to] : cases) {
        ASSERT_TRUE(Open(kit::NoteBuilder().Writing(from).Text(text)));
        if (to == from) {
            // Before the manuscript question, which would cost the drawing.
            dialogs.Answer(kCaption, "このページにはもう入りません。", "はい");
        }
        QMenu& menu = app->Commands().Menu(Command::OtherMenu);
        kit::Click(app->Frame(), "その他");
        QTest::mouseClick(&menu, Qt::LeftButton, withControl ? Qt::ControlModifier : Qt::NoModifier,
                          menu.actionGeometry(&app->Commands().Action(Command::VerticalWriting)).center());
        EXPECT_TRUE(dialogs.IsDone());
        EXPECT_EQ(app->Doc().Values().writingMode, to);
        EXPECT_EQ(ShownText(), text);
        Finish();
        EXPECT_EQ(SavedText(), text) << "the note lost what the turned page could not show";
    }

    // Undone on the turned page, an edit made before would bring back more than it shows.
    ASSERT_TRUE(Open(kit::NoteBuilder().Writing(WritingMode::Vertical).Text(lines(30))));
    Text().Caret().Select({{0, 0}, {0, 10}});
    Press(Qt::Key_Delete);
    Run(Command::VerticalWriting);
    if (app->Commands().IsEnabled(Command::Undo)) {
        Run(Command::Undo);
    }
    const Sjis kept = ShownText();
    Finish();
    EXPECT_EQ(SavedText(), kept);
}

TEST_F(ViewTest, ADrawingOnManuscriptPaperOutlivesACrash) {
    ASSERT_TRUE(Start());
    Type("げんこう用紙に、「たて」に書くー。");
    dialogs.Answer(kCaption, "原稿用紙を表示するので", "はい");
    QMenu& menu = app->Commands().Menu(Command::OtherMenu);
    kit::Click(app->Frame(), "その他");
    QTest::mouseClick(&menu, Qt::LeftButton, Qt::ControlModifier,
                      menu.actionGeometry(&app->Commands().Action(Command::VerticalWriting)).center());
    ASSERT_EQ(app->Doc().Values().writingMode, WritingMode::Manuscript);
    EXPECT_FALSE(app->Commands().IsEnabled(Command::SizeLarge));

    Run(Command::Draw);
    const QImage paper = Page();
    Drag({100, 300}, {300, 350});
    EXPECT_NE(Page(), paper);
    Run(Command::Undo);
    EXPECT_EQ(Page(), paper);
    Drag({100, 100}, {300, 200});
    ASSERT_TRUE(kit::ProcessEventsUntil([&] { return !app->Doc().Drawing().IsModified(); }));
    const QColor stroke = Page().pixelColor(200, 150);
    ASSERT_NE(stroke, paper.pixelColor(200, 150));

    dialogs.Answer(kCaption, "作りかけ", "はい");
    ASSERT_TRUE(Start());
    kit::SaveScreenshot(app->Frame(), "editor-manuscript");
    EXPECT_EQ(Page().pixelColor(200, 150), stroke);
}

TEST_F(ViewTest, TheGradesSymbolsAreOfferedWhileWriting) {
    Configure("Kigou", "☆");
    Configure("Kigou3", "○△");
    Configure("KigouStart", "23");
    ASSERT_TRUE(Start());
    kit::Click(app->Symbols(), "△");
    EXPECT_EQ(ShownText(), "△");
    Run(Command::Read);
    EXPECT_FALSE(app->Symbols().isVisible());
    Run(Command::Write);
    EXPECT_TRUE(app->Symbols().isVisible());
}

TEST_F(ViewTest, ReadModeAnimatesGifsAndTurnsPagesByItself) {
    const Bytes blinking = kit::BuildGif(8, 8, {0xFF0000, 0x0000FF},
                                         {{.width = 8, .height = 8, .indices = {0}, .delay = 10},
                                          {.width = 8, .height = 8, .indices = {1}, .delay = 10}});
    ASSERT_TRUE(Open(kit::NoteBuilder().AutoTurn(1, 3).NewPage().NewPage().Picture(blinking)));
    Run(Command::Read);
    ASSERT_TRUE(kit::ProcessEventsUntil([&] { return app->Doc().GetCurrentPage() == 2; }));
    for (const QColor colour : {Qt::blue, Qt::red}) {
        EXPECT_TRUE(kit::ProcessEventsUntil([&] { return Page().pixelColor(4, 4) == colour; }));
    }
}

/// The pixels of one colour, all else transparent.
QImage MaskOf(const QImage& image, const QColor& colour) {
    QImage mask(image.size(), QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour) {
                mask.setPixelColor(x, y, Qt::black);
            }
        }
    }
    return mask;
}

// A stored GIF lies on its logical screen, scaled by its stored size, where the viewer shows it.
TEST_F(ViewTest, AStoredGifShowsAsTheViewerShowsIt) {
    const Bytes gif =
        kit::BuildGif(100, 80, {0xFF0000}, {{.left = 10, .top = 10, .width = 40, .height = 30, .indices = {0}}});
    kit::NoteBuilder note;
    note.Text("あ").Picture(gif, 200, 160).Picture(gif, 100, 80).Picture(gif);
    ASSERT_TRUE(Open(note));
    const QImage viewer = page::PageRenderer().Render(note.Page(), {}).image;
    const QImage editor = Page().copy(viewer.rect());
    EXPECT_EQ(PixelsOf(editor, Qt::red), QRect(QPoint(16 + 20, 10), QPoint(16 + 200 + 100 + 50 - 1, 20 + 60 - 1)));
    EXPECT_EQ(MaskOf(editor, Qt::red), MaskOf(viewer, Qt::red));
}

// Both painters take each place from Flow and scale it by one rule, so at a fractional zoom a framed link picture,
// a stretched one and link text land on the same pixels in the editor as in the viewer.
TEST_F(ViewTest, AtAFractionalZoomPicturesFramesAndLinksLandOnTheViewersPixels) {
    using Kind = TextToken::Kind;
    const QColor green(0, 200, 0);
    kit::NoteBuilder note;
    note.Text("あ")
        .Token({.kind = Kind::PageLink, .number = 1})
        .Picture(MakePng({21, 13}, qRgb(0, 200, 0)))
        .Token({Kind::LinkOff})
        .Link(1, "つぎのページへ")
        .Text("\nい")
        .Picture(MakePng({30, 30}, qRgb(0, 200, 0)), 45, 17)
        .Link(1, "もどる");
    ASSERT_TRUE(Open(note));
    DeskSettings::Drawing drawing;
    drawing.imageRect = true;
    const QColor link = page::ToQColor(app->Doc().Values().colours.link);
    for (const double zoom : {1.5, 1.75}) {
        SCOPED_TRACE(zoom);
        const page::RenderOptions viewing{
            .settings = drawing, .fonts = note.Model().fonts, .scale = zoom, .background = false};
        const QImage viewer = page::PageRenderer().Render(note.Page(), viewing).image;
        QImage editor(viewer.size(), QImage::Format_RGB32);
        editor.fill(Qt::white);
        QPainter painter(&editor);
        PaintPageText(painter, Text().Grid(), app->Doc().Objects(),
                      {.scale = zoom, .linkColour = link, .drawing = drawing, .use = page::PageUse::Reading});
        painter.end();
        EXPECT_FALSE(PixelsOf(viewer, link).isEmpty());
        EXPECT_FALSE(PixelsOf(viewer, green).isEmpty());
        for (const QColor& colour : {link, green}) {
            EXPECT_EQ(MaskOf(editor, colour), MaskOf(viewer, colour));
        }
    }
}

TEST_F(ViewTest, ImageRectFramesEveryPictureOnItsEdgeWhileTheNoteIsReadAndKeepsTheFrameOfAMovingOne) {
    Configure("ImageRect", "ON", "Viewer");
    const Bytes blinking = kit::BuildGif(8, 8, {0xFF0000, 0x0000FF},
                                         {{.width = 8, .height = 8, .indices = {0}, .delay = 10},
                                          {.width = 8, .height = 8, .indices = {1}, .delay = 10}});
    ASSERT_TRUE(
        Open(kit::NoteBuilder().Text("あ").Picture(MakePng({20, 20}, qRgb(0, 200, 0))).Text("い").Picture(blinking)));
    const QImage writing = Page();
    const QRect still = PixelsOf(writing, QColor(0, 200, 0));
    const QRect moving = PixelsOf(writing, Qt::red);
    ASSERT_EQ(still.size(), QSize(20, 20));
    ASSERT_EQ(moving.size(), QSize(8, 8));

    Run(Command::Read);
    const QColor frame = page::ToQColor(app->Doc().Values().colours.link);
    const QImage reading = Page();
    EXPECT_EQ(PixelsOf(reading, QColor(0, 200, 0)), still.adjusted(1, 1, -1, -1));
    for (const QPoint corner : {still.topLeft(), still.bottomRight(), moving.topLeft(), moving.bottomRight()}) {
        EXPECT_EQ(reading.pixelColor(corner), frame) << corner.x() << "," << corner.y();
    }
    const QPoint beside(still.left() - 1, still.center().y());
    EXPECT_EQ(reading.pixelColor(beside), writing.pixelColor(beside));
    for (const QColor colour : {Qt::blue, Qt::red}) {
        ASSERT_TRUE(kit::ProcessEventsUntil([&] { return Page().pixelColor(moving.center()) == colour; }));
        EXPECT_EQ(Page().pixelColor(moving.topLeft()), frame);
        EXPECT_EQ(Page().pixelColor(moving.bottomRight()), frame);
    }

    Run(Command::Write);
    EXPECT_EQ(PixelsOf(Page(), QColor(0, 200, 0)), still);
}

}  // namespace
}  // namespace kuralim::editor
