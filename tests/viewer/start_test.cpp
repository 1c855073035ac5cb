#include "base/files.h"
#include "desktop/image_workers.h"
#include "kit/gif_builder.h"
#include "kit/qt/sample_pictures.h"
#include "kit/run_of_its_own.h"
#include "pictures/bmp.h"
#include "viewer/start_drawing.h"
#include "viewer_fixture.h"

namespace kuralim::viewer {
namespace {

using Starting = ViewerTest;

TEST(CommandLine, TakesOnlyWholeArgumentsAsSwitches) {
    const ViewerArguments all = ParseCommandLine({"-Z1", "/d", "-R", "/m/a", "b.ntd", "-u", "-a", "-P7", "-x"});
    EXPECT_EQ(all.notePath, Path("/m/a b.ntd"));
    EXPECT_EQ(all.kind, NoteKind::Database);
    EXPECT_TRUE(all.fullScreen && all.offersReply && all.offersAddressBook && !all.showsAuthor);
    EXPECT_EQ(all.startPage, 7);

    const ViewerArguments bare = ParseCommandLine({"-Z0", "-Bee.NTD"});
    EXPECT_TRUE(bare.notePath.IsAbsolute());
    EXPECT_EQ(bare.notePath.Name(), "-Bee.NTD");
    EXPECT_EQ(bare.kind, NoteKind::Own);
    EXPECT_FALSE(bare.fullScreen || bare.startPage);
}

TEST_F(Starting, SettingsChooseWordingButtonsAndSize) {
    Configure(Sjis("[Config]\nMenuDispChange=on\nPrinter=OFF\nNoteDataPath=") + notes.Root().Text() +
              "\n[Viewer]\nPrinter=OFF\nDirectJump=off\n[Font]\nPoint1=30\nPoint2=abc\n");
    pc.temp.Put("LOGIN.DAT", "[Config]\nClasID=20105\nUserID=7\nSizeMode=1\n");
    notes.Put("U7/KRDCUSER.INI", "[Viewer]\nToolBarTips=on\n");
    Show(NumberedPages(2), {"-U", "-R", "-M"});

    EXPECT_EQ(frame->windowTitle(), "メールを読もう");
    EXPECT_EQ(kit::Control(*frame, "へんじをかこう").toolTip(), "");
    for (const char* hidden : {"だれがかいたの？", "いんさつしよう", "ジャンプ"}) {
        EXPECT_EQ(kit::FindControl(*frame, hidden), nullptr) << hidden;
    }
    EXPECT_FALSE(View().IsEnabled(Command::Author));
    EXPECT_EQ(View().size(), QSize(774, 513));
    EXPECT_EQ(View().Page().image.size(), QSize(779, 498));
    EXPECT_EQ(document->settings.fonts[1].points, 30);
    EXPECT_EQ(document->settings.fonts[2].points, 21);
}

// The first page is prepared while the window comes up, and drawn there too unless marks or animations need the
// window's thread. Either way it must look and act as when turned to.
TEST_F(Starting, TheFirstPageLooksAsWhenTurnedTo) {
    const Bytes red = kit::SolidPng(30, 20, Qt::red);
    kit::NoteBuilder still;
    still.Text("え").Picture(red).Picture(kit::SolidPng(30, 20, Qt::cyan), 60, 10).Link(2, "つぎ");
    still.Picture(pictures::EncodeBmp(pictures::Dib::Create({8, 8}, 24)));
    kit::NoteBuilder animated;
    animated.Text("え").Picture(red).Link(2, "つぎ");
    animated.Picture(kit::BuildGif(4, 4, {0xFF00FF}, {{.width = 4, .height = 4, .indices = {0}}}));
    kit::NoteBuilder marked;
    marked.Text("え").Picture(red).Link(2, "つぎ").Sound(ToBytes("RIFF....WAVE"));

    for (kit::NoteBuilder* note : {&still, &animated, &marked}) {
        note->NewPage().Text("2");
        Show(*note);
        const page::RenderedPage first = View().Page();
        const auto shows = [&](QColor colour) {
            for (int y = 0; y < first.image.height(); ++y) {
                for (int x = 0; x < first.image.width(); ++x) {
                    if (first.image.pixelColor(x, y) == colour) {
                        return true;
                    }
                }
            }
            return false;
        };
        EXPECT_TRUE(shows(Qt::red));
        EXPECT_EQ(shows(Qt::cyan), note == &still);
        EXPECT_EQ(shows(Qt::magenta), note == &animated);
        View().Execute(Command::NextPage);
        View().Execute(Command::PreviousPage);
        EXPECT_EQ(View().Page().image, first.image);
        EXPECT_EQ(View().Page().text, first.text);
        EXPECT_EQ(View().Page().hotspots.size(), first.hotspots.size());
        EXPECT_TRUE(kit::VisibleText(*frame).contains("[1ページ/2]"));
    }
}

// The start page is drawn on the side in its own fonts; down the page, in an old note's line gap, in the larger
// layout and on a later start page it must still match the page turned to, and its link must work at once.
TEST_F(Starting, EveryKindOfStartPageLooksAsWhenTurnedTo) {
    struct Case {
        const char* name;
        WritingMode mode = WritingMode::Horizontal;
        Sjis version{};
        Sjis login{};
        int startPage = 1;
    };
    const Case cases[] = {
        {"vertical", WritingMode::Vertical},
        {"manuscript", WritingMode::Manuscript},
        {"old note", WritingMode::Horizontal, "9512"},
        {"800x600", WritingMode::Horizontal, {}, "[Config]\nSizeMode=1\n"},
        {"page 2", WritingMode::Vertical, {}, {}, 2},
    };
    for (const Case& each : cases) {
        pc.temp.Put("LOGIN.DAT", each.login);
        kit::NoteBuilder note;
        for (int page = 1; page <= 3; ++page) {
            if (page > 1) {
                note.NewPage();
            }
            note.Writing(page == each.startPage ? each.mode : WritingMode::Horizontal);
            note.Heading("あさがお", 2)
                .Text("「きょうは、花が三つ\nさいたよ。」ABC 123")
                .Picture(kit::SolidPng(30, 20, Qt::red));
            note.Link(page == 3 ? 1 : 3, "とぶ");
        }
        Bytes file = note.Encode();
        // The writer always stamps its own version.
        std::ranges::copy(each.version.View(), file.begin() + 4);
        const Path path = notes.Put("C0001000.NTD", file);
        const QStringList switches =
            each.startPage == 1 ? QStringList() : QStringList{QString("-P%1").arg(each.startPage)};
        ASSERT_TRUE(Start(path, switches));
        const int start = each.startPage - 1;
        ASSERT_EQ(View().CurrentPage(), start) << each.name;
        const page::RenderedPage first = View().Page();
        View().Execute(Command::NextPage);
        View().Execute(Command::PreviousPage);
        EXPECT_EQ(View().Page().image, first.image) << each.name;
        EXPECT_EQ(View().Page().hotspots.size(), first.hotspots.size()) << each.name;

        ASSERT_TRUE(Start(path, switches));
        const double zoom = static_cast<double>(View().Page().image.width()) / kPageWidth;
        QTest::mouseClick(&View(), Qt::LeftButton, {}, View().Page().hotspots.back().area.center() * zoom);
        EXPECT_EQ(View().CurrentPage(), 2) << each.name;
    }
}

// The first page is read before the rest of the note is indexed, but fonts defined behind it still count.
TEST_F(Starting, FontsDefinedBehindTheFirstPageCount) {
    kit::NoteBuilder note;
    note.Model().fonts[0] = {40, "ＭＳ 明朝"};
    note.Text("大きな字").NewPage().Text("2");
    Show(note);
    const QImage expected = View().Page().image;

    std::string bytes(AsChars(note.Encode()));
    const std::size_t font = bytes.find("FONT");
    const std::size_t length = 8 + ByteReader(AsBytes(bytes.substr(font + 4, 4))).Le32();
    const std::string block = bytes.substr(font, length);
    bytes.erase(font, length);
    bytes.insert(bytes.rfind("ENDD"), block);
    ASSERT_TRUE(Start(notes.Put("LATE.NTD", AsBytes(bytes))));
    EXPECT_EQ(View().Page().image, expected);
    kit::NoteBuilder plain;
    Show(plain.Text("大きな字").NewPage().Text("2"));
    EXPECT_NE(View().Page().image, expected) << "the font must matter";
}

// The whole note is indexed beside the start page, and a damage far behind it shows only when reached.
TEST_F(Starting, ALateDamageShowsWhenReached) {
    const Bytes whole = NumberedPages(8).Encode();
    const std::string_view chars = AsChars(whole);
    std::size_t seventh = 0;
    for (int page = 1; page <= 7; ++page) {
        seventh = chars.find("PAGE", seventh + 1);
    }
    ASSERT_TRUE(Start(notes.Put("CUT.NTD", Slice(whole, 0, seventh - 2))));
    EXPECT_EQ(PageText(), "1");
    EXPECT_TRUE(kit::VisibleText(*frame).contains("[1ページ/8]"));
    for (int page = 2; page <= 5; ++page) {
        View().Execute(Command::NextPage);
        EXPECT_EQ(PageText(), Sjis::Number(page));
    }
    dialogs.Answer(kBox, "終わりまでノートを読み込めませんでした。", "やめる");
    View().Execute(Command::NextPage);
    EXPECT_TRUE(dialogs.IsDone());
    EXPECT_EQ(View().CurrentPage(), 4);
}

// The program decodes the first page's drawing and pictures before its window system is up; only the same bytes may
// take them.
TEST_F(Starting, PicturesDecodedEarlyServeOnlyThatNote) {
    const Bytes red = kit::SolidPng(kPageWidth, kPageHeight, Qt::red);
    const Bytes blue = kit::SolidPng(kPageWidth, kPageHeight, Qt::blue);
    const Bytes green = kit::SolidPng(30, 20, Qt::green);
    const Bytes yellow = kit::SolidPng(30, 20, Qt::yellow);
    const Path path = notes / "EARLY.NTD";
    std::string name = path.Native();
    const auto begin = [&](std::string switches = {}) {
        std::vector<char*> argv{name.data(), name.data()};
        if (!switches.empty()) {
            argv.push_back(switches.data());
        }
        BeginDecodingStartDrawing(static_cast<int>(argv.size()), argv.data());
    };
    const auto count = [](const QImage& image, QColor colour) {
        int pixels = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                pixels += image.pixelColor(x, y) == colour ? 1 : 0;
            }
        }
        return pixels;
    };
    for (const bool replaced : {false, true}) {
        // The same picture twice: decoded once, shown twice.
        kit::NoteBuilder().Drawing(red).Picture(green).Text("と").Picture(green).NewPage().Text("2").Save(path);
        begin();
        if (replaced) {
            kit::NoteBuilder().Drawing(blue).Picture(yellow).Text("と").Picture(green).NewPage().Text("2").Save(path);
        }
        ASSERT_TRUE(Start(path));
        const QImage first = View().Page().image;
        EXPECT_EQ(first.pixelColor(first.width() / 2, first.height() / 2),
                  replaced ? QColor(Qt::blue) : QColor(Qt::red));
        EXPECT_EQ(count(first, Qt::green), replaced ? 600 : 1200);
        EXPECT_EQ(count(first, Qt::yellow), replaced ? 600 : 0);
        View().Execute(Command::NextPage);
        View().Execute(Command::PreviousPage);
        EXPECT_EQ(View().Page().image, first);
        EXPECT_FALSE(TakeStartDrawing(replaced ? blue : red)) << "taken once";
        EXPECT_FALSE(TakeStartPictures().Take(green)) << "taken once";
    }
    begin("-P2");
    EXPECT_FALSE(TakeStartDrawing(blue)) << "not begun for a later start page";
    EXPECT_FALSE(TakeStartPictures().Take(green)) << "not begun for a later start page";
}

// Decoding ahead must skip and show just what the page itself would: a picture over the size limit only when the
// limit is off, and a GIF as an animation.
TEST_F(Starting, PicturesDecodedEarlyFollowTheSizeLimit) {
    const Path path = notes / "LIMIT.NTD";
    const Bytes gif = kit::BuildGif(4, 4, {0xFF00FF}, {{.width = 4, .height = 4, .indices = {0}}});
    kit::NoteBuilder().Picture(gif).Picture(kit::SolidPng(2001, 2000, Qt::green)).NewPage().Text("2").Save(path);
    std::string name = path.Native();
    std::array<char*, 2> argv{name.data(), name.data()};
    const auto shows = [](const QImage& image, QColor colour) {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y) == colour) {
                    return true;
                }
            }
        }
        return false;
    };
    for (const bool limited : {true, false}) {
        Configure(limited ? Sjis("[Editer]\nDDBLimit=ON\n") : Sjis("[Editer]\nDDBLimit=OFF\n"));
        ASSERT_TRUE(Start(path));
        const QImage decodedThere = View().Page().image;
        BeginDecodingStartDrawing(static_cast<int>(argv.size()), argv.data());
        ASSERT_TRUE(Start(path));
        EXPECT_EQ(View().Page().image, decodedThere) << limited;
        EXPECT_EQ(shows(decodedThere, Qt::green), !limited);
        EXPECT_TRUE(shows(decodedThere, QColor(0xFF00FF)));
    }
}

// The first page, its drawing and the note's index are each made on a thread of their own where one can start.
class StartingWithoutRoomForThreads : public ViewerTest {
public:
    static void ShowsTheFirstPageAndTurnsToTheNext() {
        StartingWithoutRoomForThreads run;
        run.TestBody();
    }

    void TestBody() override {
        const Bytes red = kit::SolidPng(30, 20, Qt::red);
        kit::NoteBuilder note;
        note.Drawing(red).Text("え").Picture(kit::SolidPng(30, 20, Qt::green)).NewPage().Drawing(red).Text("2");
        const Path path = note.Save(notes / "C0001000.NTD");
        // As the program does: Qt's own pool cannot start its threads later either.
        desktop::KeepImageWorkers();
        std::string name = path.Native();
        std::array<char*, 2> argv{name.data(), name.data()};
        const kit::NoRoomForThreads noRoom;
        // Nothing is decoded early then: the page decodes it as it opens.
        BeginDecodingStartDrawing(static_cast<int>(argv.size()), argv.data());
        ASSERT_TRUE(Start(path));
        const QImage first = View().Page().image;
        EXPECT_EQ(first.pixelColor(first.width() / 2, first.height() / 2), QColor(Qt::red));
        EXPECT_EQ(PageText(), "え");
        View().Execute(Command::NextPage);
        EXPECT_EQ(PageText(), "2");
        View().Execute(Command::PreviousPage);
        EXPECT_EQ(View().Page().image, first);
    }
};

TEST(StartingShort, AViewerThatCannotStartAThreadStillShowsItsPagesAndDrawings) {
    kit::InARunShortOfAddressSpace(&StartingWithoutRoomForThreads::ShowsTheFirstPageAndTurnsToTheNext);
}

TEST_F(Starting, RefusesWhatIsNoNote) {
    Bytes noPages = NumberedPages(1).Encode();
    noPages[240] = 0;
    dialogs.Answer(kBox, "ノートを開くことができません", "はい");
    EXPECT_FALSE(Start(notes / "NONE.NTD"));
    for (const Bytes& file : {Bytes(100, 'x'), Bytes(600, 'x'), noPages}) {
        dialogs.Answer(kBox, "ノートでは無いようです", "はい");
        EXPECT_FALSE(Start(notes.Put("BAD.NTD", file)));
    }
}

TEST_F(Starting, TheReaderSwitchesToFullScreenAndTheClientIsTold) {
    QWidget clientWindow;
    std::vector<int> told;
    const desktop::WindowLink client(clientWindow, "KuralimMain", [&](auto command) { told.push_back(command.value); });
    Show(NumberedPages(1), {"-Z1"});
    EXPECT_TRUE(frame->isFullScreen());
    EXPECT_TRUE(kit::ProcessEventsUntil([&] { return View().Page().image.width() == View().width(); }));
    EXPECT_GT(View().width(), kPageWidth);

    QTest::mouseClick(frame->childAt(frame->width() / 2, 20), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(kit::ProcessEventsUntil([&] { return !told.empty() && View().Page().image.width() == kPageWidth; }));
    EXPECT_EQ(told, std::vector{0});

    Configure("[Viewer]\nCaptionChangedisp=0\n");
    Show(NumberedPages(1), {"-Z1"});
    EXPECT_FALSE(frame->isFullScreen());
}

}  // namespace
}  // namespace kuralim::viewer
