#include "publishing/pages/notes/note_converter.h"

#include <regex>

#include "base/files.h"
#include "base/format.h"
#include "kit/gif_builder.h"
#include "kit/media.h"
#include "kit/note_builder.h"
#include "kit/places.h"
#include "kit/qt/sample_pictures.h"
#include "kit/run_of_its_own.h"
#include "page/renderer.h"
#include "pictures/bmp.h"
#include "pictures/drawing.h"
#include "pictures/gif.h"
#include "pictures/qt_text.h"
#include "publishing/core/html/markup.h"
#include "support.h"

namespace kuralim::publishing {
namespace {

using kit::NoteBuilder;

class NoteToPages : public testing::Test {
protected:
    bool Convert(const Bytes& note) {
        EXPECT_TRUE(RemoveTree(m_folder));
        return m_converter.ConvertNote(NoteReader(NotePayload::FromBytes(note)), m_folder, m_context);
    }
    /// Gives the data frame of the first page.
    Sjis Convert(const NoteBuilder& note) {
        EXPECT_TRUE(Convert(note.Encode()));
        return Page("pgd001.htm");
    }
    Sjis Page(const Path& name) const { return ReadText(m_folder / name).ValueOr({}).Replaced("\r\n", "\n"); }
    bool Has(const Path& name) const { return IsFile(m_folder / name); }

    kit::ScratchFolder m_scratch;
    Path m_folder = m_scratch / "c0001000";
    RecordedProgress m_progress;
    SiteFiles m_files{m_progress};
    NoteConverter m_converter{m_files};
    ConversionContext m_context{.privacy = Privacy::Parse("ON"), .mailAddress = "school@example.jp"};
};

TEST(Escapes, LeaveTrailBytesAloneAndDefuseDamagedCharacters) {
    EXPECT_EQ(EscapeHtml("<表 & \"ソ\" '>"), "&lt;表 &amp; &quot;ソ&quot; &#39;&gt;");
    EXPECT_EQ(EscapeScript("表'\\</script>\n"), "表\\x27\\x5c\\x3c/script\\x3e ");
    // A browser takes the first for a backslash, and the second swallows the one that escapes the quote.
    EXPECT_EQ(EscapeScript(Sjis::FromBytes("\x85\x5c")), "・");
    EXPECT_EQ(EscapeScript(Sjis::FromBytes("\x95'")), "・\\x27");
}

TEST_F(NoteToPages, BreaksLinesByWidthAndInOldNotesByCount) {
    const Sjis row = Sjis::Repeat('a', 76);
    NoteBuilder note;
    note.Text("AB\nC<\n").Text(row + "bcdefg\n").Text(row + "\n").Heading("大");
    const Sjis page = Convert(note);
    EXPECT_TRUE(Holds(page, "<SPAN style=\"font-size:16px;line-height:16px\">AB \nC&lt; \n"));
    EXPECT_TRUE(Holds(page, row + "\nbcdefg \n" + row + " \n \n</SPAN><SPAN style=\"font-size:37px"));

    Bytes bytes = note.Encode();
    std::ranges::copy(AsBytes("NOTE9700"), bytes.begin());
    ASSERT_TRUE(Convert(bytes));
    const Sjis old = Page("pgd001.htm");
    EXPECT_TRUE(Holds(old, "<basefont size=4>"));
    EXPECT_TRUE(Holds(old, row + "bcde\nfg \n"));
}

// The viewer draws a font without a size, as a damaged note may have, at the usual 12 points: the site sizes and breaks
// its lines alike, where a size of a pixel would put a whole paragraph on one line of dots.
TEST_F(NoteToPages, AFontWithoutASizeIsLaidOutAtTheUsualSizeAsInTheViewer) {
    const auto page = [&](std::size_t level, int points) {
        NoteBuilder note;
        note.Model().fonts[level].points = points;
        note.Text(Sjis::Repeat('a', 76) + "bcdefg\n").Heading(Sjis::Repeat('b', 76) + "cdefg", 2);
        return Convert(note);
    };
    for (const std::size_t level : {0U, 2U}) {
        SCOPED_TRACE(level);
        const Sjis usual = page(level, 12);
        EXPECT_TRUE(Holds(usual, "font-size:16px;line-height:16px"));
        EXPECT_EQ(page(level, 0), usual);
    }
}

TEST_F(NoteToPages, LinksOnlyToTheWebAndToPublishedPages) {
    m_context.hasNeighbourPage = [](const Sjis& folder, int page) { return folder == "c0001002" && page <= 3; };
    const std::pair<Sjis, Sjis> cases[] = {
        {"HTTPS://example.jp/?a='b'", "subopen('HTTPS://example.jp/?a=\\x27b\\x27')"},
        {"NOTE:C0001002.* -J2", "top.location.href=\"../c0001002/pg0003.htm\""},
        {"note:c0001002.dat", "top.location.href=\"../c0001002/pg0001.htm\""},
        {"NOTE:C0001002.* -J3", ""},
        {"NOTE:C0001002", ""},
        {"NOTE:C0009000.*", ""},
        {"NOTE:C/../../x.*", ""},
        {"javascript:alert(1)", ""},
        {"file:///etc/passwd", ""},
    };
    for (const auto& [target, expected] : cases) {
        const Sjis page = Convert(NoteBuilder().Link(target, "ここ"));
        EXPECT_TRUE(Holds(page, expected));
        EXPECT_EQ(page.Contains("</A>"), !expected.empty()) << target;
    }
    const Sjis page = Convert(NoteBuilder().Link(2, "次", "\"表\"").Link(2, "次", "　").Link(7, "ない").NewPage());
    EXPECT_TRUE(Holds(page, "window.status='\\x22表\\x22'; return true\" TITLE=\"&quot;表&quot;\">"));
    EXPECT_TRUE(Holds(page, "window.status='　'; return true\">次</A>ない"));
}

TEST_F(NoteToPages, NamesFilesByTheirContentsAndNeverAsPagesOrPrograms) {
    NoteBuilder note;
    note.Drawing(kit::SolidPng(618, 395, Qt::white)).Music(kit::MakeWav(), NoteMusic::kEndless);
    note.Picture(pictures::EncodeBmp(pictures::Dib::Create({4, 4}, 24))).Sound(kit::MakeWav());
    note.Attachment("TXT", kit::MakeMidi()).Attachment("HTM", ToBytes("<script>"));
    note.Object({.block = NoteObject::Block::Typed, .type = "/..", .file = NotePayload::FromBytes({1})});
    note.Video("MPG", ToBytes("film"), 160, 120, NoteObject::kLoop).Video("AVI", kit::MakeAvi(), 160, 120);
    const Sjis page = Convert(note);
    for (const Sjis& name : Sjis("img/knb0001.png knm0001.wav img/kng0101 knw0102.wav knw0103.mid knw0104.dat "
                                 "knw0105.dat knw0106.mpg knw0107.avi")
                                .Words()) {
        EXPECT_TRUE(Has(name)) << name;
        EXPECT_TRUE(Holds(page, name));
    }
    EXPECT_TRUE(Holds(page, "no-repeat"));
    EXPECT_TRUE(Holds(page, "<audio src=\"knm0001.wav\" controls autoplay loop"));
    EXPECT_TRUE(Holds(page, "<video src=\"knw0106.mpg\" controls loop"));
    EXPECT_FALSE(Holds(page, "<video src=\"knw0107.avi\""));
}

// The viewer lays a page's drawing from the corner where the text begins, a browser from its window's corner, above the
// page's margin: a tile or a whole drawing starts where the text does, as in the viewer.
TEST_F(NoteToPages, AHorizontalPageShowsItsDrawingAsTheViewerDoes) {
    const std::regex margin(R"(<BODY [^>]*margin:(\d+)px [^>]*url\(img/knb0001.png\) 0px (\d+)px)");
    for (const Bytes& drawing : {kit::SolidPng(40, 30, Qt::yellow), kit::SolidPng(618, 395, Qt::yellow)}) {
        const std::string page = Convert(NoteBuilder().Drawing(drawing).Text("あ")).Raw();
        std::smatch found;
        ASSERT_TRUE(std::regex_search(page, found, margin)) << page;
        EXPECT_EQ(found[1], found[2]);
    }
    // One that the viewer cannot draw leaves the page its colour, as there.
    Bytes damaged = kit::SolidPng(40, 30, Qt::yellow);
    damaged.resize(40);
    const Sjis page = Convert(NoteBuilder().Colours({.paper = {255, 255, 224}}).Drawing(damaged).Text("あ"));
    EXPECT_TRUE(Holds(page, "<BODY BGCOLOR=\"#ffffe0\""));
    EXPECT_FALSE(Holds(page, "url("));
}

// A browser lays a GIF on its logical screen and scales that screen to a stored size, as the viewer does, but it
// enlarges the screen of one whose image reaches beyond it, which the viewer cuts to the screen: such a still goes out
// cut, and shows on the published page what it shows in the viewer.
TEST_F(NoteToPages, AGifGoesOutSoThatABrowserShowsItAsTheViewerDoes) {
    const Bytes within =
        kit::BuildGif(100, 80, {0xFF0000}, {{.left = 10, .top = 10, .width = 40, .height = 30, .indices = {0}}});
    const Bytes beyond =
        kit::BuildGif(100, 80, {0xFF0000}, {{.left = 90, .top = 70, .width = 40, .height = 30, .indices = {0}}});
    const struct {
        const char* name;
        Bytes gif;
        QSize stored;
        Sjis file;
        Sjis markup;
    } cases[] = {
        {"within its screen", within, {0, 0}, "img/kng0101.gif", "SRC=\"img/kng0101.gif\" border=0>"},
        {"within its screen, stored", within, {200, 160}, "knw0102.gif", "border=0 WIDTH=\"200\" HEIGHT=\"160\">"},
        {"beyond its screen", beyond, {0, 0}, "img/kng0101.gif", "SRC=\"img/kng0101.gif\" border=0>"},
        {"beyond its screen, stored", beyond, {200, 160}, "knw0102.gif", "border=0 WIDTH=\"200\" HEIGHT=\"160\">"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NoteBuilder note;
        note.Picture(c.gif, c.stored.width(), c.stored.height());
        EXPECT_TRUE(Holds(Convert(note), c.markup));
        const Bytes published = ReadFile(m_folder / c.file).ValueOr({});
        EXPECT_EQ(published == c.gif, c.gif == within);
        // A browser scales the screen to the room, with the image where it lies on it.
        const pictures::Picture picture = pictures::DecodePicture(published).picture;
        ASSERT_EQ(picture.screen, QSize(100, 80));
        const QRect room({}, c.stored.isEmpty() ? picture.screen : c.stored);
        const QRect inBrowser = pictures::PlaceFrame({picture.offset, picture.dib.Size()}, picture.screen, room);
        EXPECT_EQ(inBrowser, kit::AreaOf(page::PageRenderer().Render(note.Page(), {}).image, Qt::red));
    }
    // The viewer tiles a page with a drawing's image alone, a browser with a GIF's screen, enlarged to hold an image
    // beyond it: a still drawing goes out on its image's screen, its image at the corner, and tiles as it is.
    for (const Bytes& drawing : {within, beyond}) {
        const Sjis page = Convert(NoteBuilder().Drawing(drawing));
        EXPECT_FALSE(Holds(page, "no-repeat"));
        const pictures::Picture tile =
            pictures::DecodePicture(ReadFile(m_folder / "img/knb0001.gif").ValueOr({})).picture;
        EXPECT_EQ(tile.screen, QSize(40, 30));
        EXPECT_EQ(tile.offset, QPoint(0, 0));
    }
    const Bytes onAWholePage = kit::BuildGif(618, 395, {0xFF0000}, {{.width = 40, .height = 30, .indices = {0}}});
    EXPECT_FALSE(Holds(Convert(NoteBuilder().Drawing(onAWholePage)), "no-repeat"));
}

TEST_F(NoteToPages, ConvertsAtMost96PicturesOfAPage) {
    NoteBuilder note;
    for (int picture = 0; picture < 100; ++picture) {
        note.Object({.file = NotePayload::FromBytes(kit::SolidPng(1, 1, Qt::red))});
    }
    Convert(note);
    EXPECT_EQ(ListFiles(m_folder / "img").size(), 96U);
}

TEST_F(NoteToPages, DrawsAVerticalPageWithAreasForItsLinks) {
    NoteBuilder note;
    note.Writing(WritingMode::Vertical).Colours({.paper = {0, 255, 0}}).Text("あ").Link(2, "い").Text("\n");
    note.Picture(kit::SolidPng(40, 40, Qt::red)).Sound(kit::MakeWav());
    note.NewPage(WritingMode::Manuscript).Text("あ\nい").Link("http://example.jp/", "う", "説明");
    const Sjis page = Convert(note);
    EXPECT_TRUE(Holds(page, "COORDS=\"598,16 614,32\" HREF=\"pg0002.htm\" target=\"_parent\">"));
    EXPECT_TRUE(Holds(page, "COORDS=\"570,40 598,68\" HREF=\"knw01"));
    EXPECT_TRUE(Holds(Page("pgd002.htm"), "COORDS=\"567,19 583,35\" HREF=\"http://example.jp/\" ALT=\"説明\""));

    const QImage picture(ToQtPath(m_folder / "img/knb0001.png"));
    ASSERT_EQ(picture.size(), QSize(618, 395));
    EXPECT_EQ(picture.pixelColor(10, 10), QColor(Qt::green));
    EXPECT_EQ(picture.pixelColor(560, 20), QColor(Qt::red));
    EXPECT_NE(picture.copy(598, 0, 16, 16), picture.copy(0, 0, 16, 16));
}

int DifferingPixels(const QImage& one, const QImage& other) {
    if (one.size() != other.size()) {
        return -1;
    }
    int count = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            count += one.pixel(x, y) != other.pixel(x, y) ? 1 : 0;
        }
    }
    return count;
}

// A vertical page is drawn by the viewer's painters with the viewer's usual settings, so it shows what the viewer
// shows, pixel for pixel: sizes, faces, styles, colours, links also to pages that are not published, pictures and
// marks.
TEST_F(NoteToPages, AVerticalPageIsTheViewersPagePixelForPixel) {
    const auto text = [](NoteBuilder& note) {
        note.Text("あいうabc\n").Heading("大きい字", 1).Heading("中の字", 2).Heading("小さい字", 3);
        note.Token({.kind = TextToken::Kind::BoldOn}).Text("太い").Token({.kind = TextToken::Kind::BoldOff});
        note.Token({.kind = TextToken::Kind::ItalicOn}).Text("斜め").Token({.kind = TextToken::Kind::ItalicOff});
        note.Coloured(9, "赤い字").Link(2, "次へ").Link(7, "ない頁").Link("http://example.jp/", "外へ");
        note.Picture(kit::SolidPng(30, 20, Qt::red)).Sound(kit::MakeWav()).Text("「おわり」。\n");
    };
    const struct {
        const char* name;
        WritingMode mode;
        int levelTwoPoints;
    } cases[] = {
        {"vertical", WritingMode::Vertical, 19},
        {"manuscript paper", WritingMode::Manuscript, 19},
        {"a font without a size", WritingMode::Vertical, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NoteBuilder note;
        note.Model().fonts[2].points = c.levelTwoPoints;
        note.Writing(c.mode).Colours({.paper = {255, 255, 224}, .text = {0, 0, 128}, .link = {0, 128, 0}});
        text(note);
        note.NewPage();
        const Bytes bytes = note.Encode();
        ASSERT_TRUE(Convert(bytes));
        const NoteReader reader(NotePayload::FromBytes(bytes));
        const QImage viewer = page::PageRenderer()
                                  .Render(note.Model().pages.front(), {.fonts = reader.Fonts(page::FallbackFonts())})
                                  .image;
        const QImage site = QImage(ToQtPath(m_folder / "img/knb0001.png")).convertToFormat(viewer.format());
        EXPECT_EQ(DifferingPixels(site, viewer), 0);
    }
}

// As in the viewer, a picture that cannot be decoded or is above its size limit takes no room, whatever its header
// claims or its stored size: the link after it stays on its line, and on the page. A browser would give it the room of
// its header or a broken icon.
TEST_F(NoteToPages, APictureThatCannotBeDecodedTakesNoRoom) {
    Bytes claimsHuge = kit::SolidPng(9, 9, Qt::red);
    StoreBe32(&claimsHuge[16], 100000);
    StoreBe32(&claimsHuge[20], 100000);
    Bytes damaged = kit::SolidPng(9, 9, Qt::red);
    damaged.resize(40);
    const kit::GifImage huge{.width = 2001, .height = 2000, .indices = {0}};
    const struct {
        const char* name;
        Bytes picture;
    } cases[] = {
        {"a header that claims 100000 x 100000", claimsHuge},
        {"a damaged PNG", damaged},
        {"a screen above the size limit",
         kit::BuildGif(3000, 3000, {0xFF0000}, {{.width = 64, .height = 48, .indices = {0}}})},
        {"an animation above the size limit", kit::BuildGif(2001, 2000, {0xFF0000}, {huge, huge})},
    };
    for (const auto& c : cases) {
        for (const QSize stored : {QSize(0, 0), QSize(50, 40)}) {
            for (const WritingMode mode : {WritingMode::Horizontal, WritingMode::Vertical}) {
                SCOPED_TRACE(testing::Message() << c.name << ", stored " << stored.width() << ", vertical "
                                                << (mode == WritingMode::Vertical));
                NoteBuilder note;
                note.Writing(mode).Text("あ\n").Picture(c.picture, stored.width(), stored.height());
                note.Link("http://example.jp/", "い");
                const Sjis page = Convert(note);
                if (mode == WritingMode::Vertical) {
                    EXPECT_TRUE(Holds(page, "COORDS=\"582,0 598,16\" HREF=\"http://example.jp/\""));
                } else {
                    EXPECT_FALSE(Holds(page, "<IMG"));
                    EXPECT_TRUE(Holds(page, "あ \n<A HREF="));
                }
            }
        }
    }
}

// The viewer and printing mark the page with the black of a picture of two colours and let it show through the white,
// as they always have; a browser copies such a GIF as any other, so the site's canvas does too.
TEST_F(NoteToPages, TheSiteCopiesAPictureOfTwoColoursThatTheViewerMarksThePageWith) {
    Bytes halves(200, 0);
    for (std::size_t row = 0; row < 10; ++row) {
        std::fill_n(halves.begin() + static_cast<std::ptrdiff_t>(row * 20 + 10), 10, 1);
    }
    const Bytes gif = kit::BuildGif(20, 10, {0x0000FF, 0x00FF00}, {{.width = 20, .height = 10, .indices = halves}});
    // Of two colours, so that printing without backgrounds keeps it.
    QImage drawing(20, 20, QImage::Format_RGB32);
    drawing.fill(Qt::yellow);
    drawing.setPixelColor(19, 19, Qt::red);
    NoteBuilder note;
    note.Writing(WritingMode::Vertical).Drawing(kit::PngOf(drawing)).Picture(gif);
    Convert(note);
    const struct {
        const char* output;
        QImage page;
        QColor blue;
        QColor green;
    } cases[] = {
        {"the viewer", page::PageRenderer().Render(note.Page(), {}).image, Qt::black, Qt::green},
        {"printing without backgrounds", page::PageRenderer().Render(note.Page(), {.background = false}).image,
         Qt::black, Qt::green},
        {"the site's vertical page", QImage(ToQtPath(m_folder / "img/knb0001.png")), Qt::blue, Qt::green},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        // The first column's picture hangs from the top right corner of the text.
        EXPECT_EQ(c.page.pixelColor(598, 5), c.blue);
        EXPECT_EQ(c.page.pixelColor(608, 5), c.green);
        EXPECT_EQ(c.page.pixelColor(598, 15), QColor(Qt::yellow));
    }
}

TEST_F(NoteToPages, OffersOnlyPagesThatExistAndWritesTheLastOfACutNote) {
    NoteBuilder note("ｱｻｶﾞｵ");
    note.AutoTurn(5, 10);
    for (int page = 2; page <= 10; ++page) {
        note.NewPage().AutoTurn(3).Text(Format("p%d", page));
    }
    Bytes bytes = note.Encode();
    bytes.resize(bytes.size() - Sjis("ENDD").size());
    ASSERT_TRUE(Convert(bytes));
    EXPECT_TRUE(Holds(Page("pg0001.htm"), "location.href=\"pg000a.htm\"; }, 5000)"));
    EXPECT_TRUE(Holds(Page("pg0001.htm"), "<TITLE>アサカ゛オ</TITLE>"));
    EXPECT_FALSE(Holds(Page("pgm001.htm"), "back.gif"));
    EXPECT_TRUE(Holds(Page("pgd00a.htm"), "p10"));
    EXPECT_TRUE(Holds(Page("pgm00a.htm"), "href=\"pg0009.htm\""));
    EXPECT_FALSE(Holds(Page("pgm00a.htm") + Page("pg000a.htm"), "pg000b"));

    EXPECT_FALSE(Convert(ToBytes("no note")));
    EXPECT_FALSE(Exists(m_folder));
}

TEST_F(NoteToPages, DamagedNotesNeitherCrashNorBringInMarkup) {
    NoteBuilder note("<b>表</b>");
    note.Music(kit::MakeWav(), 2).Heading("あさがお").Text("まい朝\n").Picture(kit::ArtworkPng("mascot/happy", 50));
    note.Link(2, "<b>", "<b>")
        .Sound(kit::MakeWav())
        .Attachment("AVI", kit::MakeAvi())
        .Link("http://a.jp/", "う", "<b>");
    note.NewPage(WritingMode::Vertical).Link(3, "<b>").Text("<b>\n").Picture(kit::ArtworkPng("common/star", 40));
    note.NewPage(WritingMode::Manuscript).Text("<b>\n").NewPage().AutoTurn(1).Text("<b>");
    const Bytes whole = note.Encode();
    ASSERT_TRUE(Convert(whole));
    ASSERT_TRUE(Holds(Page("pgd001.htm") + Page("pgm001.htm"), "&lt;b&gt;"));
    std::vector<Bytes> damaged;
    for (std::size_t cut = 0; cut < whole.size(); cut += whole.size() / 60) {
        damaged.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    }
    std::uint32_t seed = 1;
    for (int round = 0; round < 120; ++round) {
        Bytes& bytes = damaged.emplace_back(whole);
        for (int flip = 0; flip < 4; ++flip) {
            seed = seed * 1103515245 + 12345;
            bytes[(seed >> 8) % bytes.size()] = static_cast<std::uint8_t>(seed >> 3);
        }
    }
    for (const Bytes& bytes : damaged) {
        Convert(bytes);
        for (const FileInfo& file : ListFiles(m_folder)) {
            ASSERT_FALSE(Holds(ReadText(file.path).ValueOr({}), "<b>")) << file.path;
        }
    }
}

TEST_F(NoteToPages, TheWhoPageTellsNoMoreThanAllowed) {
    const std::tuple<Sjis, Sjis, Sjis> cases[] = {
        {"ON", "山田　花子", "山田　花子"}, {"FIRST", "山田　花子", "　花子"},   {"LAST", "山田 花子", "山田"},
        {"LAST", "山田花子", "?"},          {"LAST", "山田花子　", "?"},         {"FIRST", "　山田花子", "?"},
        {"FIRST", "山田花子", "?"},         {"OFF", "山田　花子", "??????????"}, {"on", "山田　花子", "??????????"},
    };
    for (const auto& [rule, author, shown] : cases) {
        m_context.privacy = Privacy::Parse(rule);
        Convert(NoteBuilder().Field(NoteField::Author, author));
        const Sjis page = Page("who.htm");
        EXPECT_TRUE(Holds(page, Format("名前     ：%s</BR>", shown)));
        EXPECT_EQ(page.Contains("3年1組5番"), !m_context.privacy.HidesAll());
        EXPECT_EQ(page.Contains("mailto: 30105<school@example.jp>"), !m_context.privacy.HidesAll());
    }
    const NoteBuilder letter =
        NoteBuilder().Field(NoteField::ClassId, "000000").Field(NoteField::Organisation, "mama@example.jp");
    Convert(letter);
    EXPECT_FALSE(Holds(Page("who.htm"), "@"));
    m_context.privacy = Privacy::Parse("ON");
    Convert(letter);
    EXPECT_TRUE(Holds(Page("who.htm"), "ﾒｰﾙｱﾄﾞﾚｽ：mama@example.jp</BR>\n送られた日"));
}

/// A note whose page's text is far larger than the memory left: reading the page runs out of memory.
void TellsANoteThatRanOutOfMemoryAndConvertsTheNext() {
    const kit::ScratchFolder scratch;
    const Sjis marker = "めが出た";
    const Path large = NoteBuilder().Text(marker + "\n").SaveGrown(scratch / "LARGE.NTD", marker.View(), 512U << 20);

    RecordedProgress progress;
    SiteFiles files{progress};
    NoteConverter converter{files};
    const ConversionContext context{.privacy = Privacy::Parse("ON"), .mailAddress = "school@example.jp"};
    {
        const kit::ShortAddressSpace shortOfMemory(std::size_t{256} << 20);
        EXPECT_FALSE(converter.ConvertNote(NoteReader(large), scratch / "c0001000", context));
    }
    EXPECT_EQ(progress.told, "ERR: メモリーが足りません。\n");
    EXPECT_TRUE(converter.ConvertNote(NoteReader(NotePayload::FromBytes(NoteBuilder().Text(marker).Encode())),
                                      scratch / "c0001001", context));
    EXPECT_TRUE(Holds(ReadText(scratch / "c0001001" / "pgd001.htm").ValueOr({}), marker));
}

TEST(NoteToPagesShort, ANoteThatRunsOutOfMemoryIsToldAndTheNextIsConverted) {
    kit::InARunShortOfAddressSpace(TellsANoteThatRanOutOfMemoryAndConvertsTheNext);
}

}  // namespace
}  // namespace kuralim::publishing
