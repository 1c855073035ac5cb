#include "page/renderer.h"

#include <gtest/gtest.h>

#include "base/ini_text.h"
#include "formats/desk_settings.h"
#include "formats/note/reader.h"
#include "kit/gif_builder.h"
#include "kit/note_builder.h"
#include "kit/places.h"
#include "kit/qt/sample_pictures.h"
#include "kit/run_of_its_own.h"
#include "page/animations.h"
#include "page/picture_frame.h"
#include "pictures/bmp.h"

namespace kuralim::page {
namespace {

using kit::NoteBuilder;
using kit::SolidPng;
using Kind = TextToken::Kind;

RenderedPage Render(NoteBuilder& note, const RenderOptions& options = {}) {
    return PageRenderer().Render(note.Page(), options);
}

Sjis Repeated(const Sjis& text, int count) {
    return Join(std::vector<Sjis>(count, text), {});
}

bool Shows(const QImage& image, const QRect& area, const QColor& colour) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}

TEST(Renderer, PutsTheNextCharacterWhereTheFlowHasCome) {
    using enum WritingMode;
    const Bytes tall = SolidPng(100, 50, Qt::red);
    const struct {
        const char* name;
        NoteBuilder before;
        QPoint corner;
        int lineGap = 0;
    } cases[] = {
        {"a line holds 38", NoteBuilder().Text(Repeated("あ", 37)), {592, 0}},
        {"the 39th wraps", NoteBuilder().Text(Repeated("あ", 38)), {0, 16}},
        {"the end of a full line takes a line", NoteBuilder().Text(Repeated("あ", 38) + '\n'), {0, 32}},
        {"old notes have a gap", NoteBuilder().Text("a\n"), {0, 19}, 3},
        {"a heading", NoteBuilder().Heading("大"), {0, 32}},
        {"a picture deepens its line", NoteBuilder().Picture(tall).Text("\n"), {0, 50}},
        {"a stored size", NoteBuilder().Picture(tall, 40, 10), {40, 0}},
        {"a picture up to the edge", NoteBuilder().Picture(tall, 614, 20), {0, 20}},
        {"a wrapped picture", NoteBuilder().Picture(tall).Picture(tall, 600, 20).Text("\n"), {0, 70}},
        {"a mark", NoteBuilder().Attachment("TXT", {1}), {28, 0}},
        {"a video that is not shown", NoteBuilder().Video("AVI", {1}, 120, 90), {120, 0}},
        {"a column holds 24", NoteBuilder().Writing(Vertical).Text(Repeated("あ", 24)), {582, 0}},
        {"a picture in a column", NoteBuilder().Writing(Vertical).Picture(tall).Text("\n"), {498, 0}},
        {"manuscript cells", NoteBuilder().Writing(Manuscript).Heading("大").Text("a"), {567, 19}},
        {"manuscript columns hold 20", NoteBuilder().Writing(Manuscript).Text(Repeated("あ", 20)), {567, 0}},
        {"a picture takes whole cells", NoteBuilder().Writing(Manuscript).Picture(tall), {598, 57}},
    };
    for (auto [name, note, corner, lineGap] : cases) {
        const RenderedPage page = Render(note.Link(1, "字"), {.lineGap = lineGap});
        ASSERT_FALSE(page.hotspots.empty()) << name;
        EXPECT_EQ(page.hotspots.back().area.topLeft(), corner) << name;
    }
}

TEST(Renderer, LinksAndColoursRunAcrossObjects) {
    NoteBuilder note;
    note.Token({.kind = Kind::ColourOn, .colour = {255, 0, 0}}).Token({Kind::Message, "へ"});
    note.Token({.kind = Kind::PageLink, .number = 3}).Text("■").Picture(SolidPng(20, 20, Qt::green));
    note.Token({Kind::LinkOff}).Text("■ http://a.jp/ x\n");

    const RenderedPage page = Render(note, {.settings = {.autoUrlJump = true, .imageRect = true}});
    EXPECT_EQ(page.image.pixelColor(8, 8), Qt::blue);
    EXPECT_EQ(page.image.pixelColor(25, 20), Qt::blue) << "the picture's frame";
    EXPECT_EQ(page.image.pixelColor(44, 8), Qt::red);
    EXPECT_EQ(page.HotspotAt({30, 18})->link->page, 3);
    EXPECT_EQ(page.HotspotAt({30, 18})->link->message, "へ");
    EXPECT_EQ(page.hotspots.size(), 2u + 12u);
    EXPECT_EQ(page.hotspots.back().link->target, "http://a.jp/");
    EXPECT_EQ(page.text, "■■ http://a.jp/ x\r\n");
    EXPECT_EQ(Render(note).hotspots.size(), 2u);
}

TEST(Renderer, ImageRectFramesALinkJustOutsideWhenReadAndEveryPictureOnItsEdgeInTheEditorsReadMode) {
    const QRect place(10, 20, 30, 40);
    // The settings as a school writes them, so that a key of the frame is read and followed in one row.
    const Sjis on = "[Viewer]\r\nImageRect=ON\r\n";
    const struct {
        const char* name;
        Sjis settings;
        PageUse use;
        bool isLink;
        std::optional<QRect> frame;
    } cases[] = {
        {"a link, read", on, PageUse::Reading, true, QRect(9, 19, 32, 42)},
        {"no link, read", on, PageUse::Reading, false, std::nullopt},
        {"in the editor's read mode", on, PageUse::EditorReading, false, place},
        {"a link in the editor's read mode", on, PageUse::EditorReading, true, place},
        {"while written", on, PageUse::Writing, true, std::nullopt},
        {"ImageRect off", "[Viewer]\r\nImageRect=OFF\r\n", PageUse::Reading, true, std::nullopt},
        {"ImageRect missing, in the editor", "", PageUse::EditorReading, true, std::nullopt},
    };
    for (const auto& c : cases) {
        const DeskSettings::Drawing drawing = DeskSettings::Read(IniText::Parse(c.settings)).drawing;
        EXPECT_EQ(PictureFrame(drawing, c.use, place, c.isLink), c.frame) << c.name;
    }
}

TEST(Renderer, WithoutBackgroundsOnlyADrawingIsKept) {
    NoteBuilder note;
    note.Colours({.paper = {0, 0, 128}, .text = {255, 255, 255}}).Text("■");
    const RenderOptions plain{.scale = 2, .background = false};
    EXPECT_EQ(Render(note).image.pixelColor(600, 390), QColor(0, 0, 128));
    EXPECT_EQ(Render(note, plain).image.pixelColor(16, 16), QColor(128, 128, 128));
    EXPECT_EQ(Render(note.Drawing(SolidPng(9, 9, Qt::red)), plain).image.pixelColor(1200, 780), Qt::white);

    note.Drawing(kit::BuildGif(2, 1, {0xFF0000, 0x00FF00},
                               {{.width = 2, .height = 1, .indices = {0, 1}, .transparentIndex = {}}}));
    const QImage tiled = Render(note, {.background = false}).image;
    EXPECT_EQ(tiled.pixelColor(616, 394), Qt::red);
    EXPECT_EQ(tiled.pixelColor(617, 394), Qt::green);
}

TEST(Renderer, OldNotesUseTheirOwnColourTable) {
    NoteBuilder note;
    note.Page().background->indexes = PageColourIndexes{.paper = 14, .text = 0, .link = 9};
    const QImage image = Render(note.Link(1, "■")).image;
    EXPECT_EQ(image.pixelColor(8, 8), Qt::blue);
    EXPECT_EQ(image.pixelColor(100, 100), Qt::yellow);
}

TEST(Renderer, ThePageShowsThroughAlphaAndThroughTheWhiteOfOneBitPictures) {
    pictures::Dib stencil = pictures::Dib::Create({10, 10}, 1);
    stencil.Palette()[0] = pictures::ToPixel(pictures::kWhite);
    stencil.IndexRow(0)[0] = 1;
    NoteBuilder note;
    note.Colours({.paper = {0, 255, 0}}).Picture(pictures::EncodeBmp(stencil));
    note.Picture(SolidPng(10, 10, QColor(255, 0, 0, 128)), 40, 10);

    const QImage image = Render(note).image;
    EXPECT_EQ(image.pixelColor(0, 0), Qt::black);
    EXPECT_EQ(image.pixelColor(5, 5), Qt::green);
    EXPECT_NEAR(image.pixelColor(45, 5).red(), 128, 2);
    EXPECT_NEAR(image.pixelColor(45, 5).green(), 127, 2);
}

TEST(Renderer, GoesOnBehindPicturesThatCannotBeDrawn) {
    const Bytes png = SolidPng(5, 5, Qt::red);
    EXPECT_EQ(Render(NoteBuilder().Picture(ToBytes("no picture"))).fault, RenderFault::PictureUnknown);

    const RenderedPage damaged = Render(NoteBuilder().Picture(ToBytes(Slice(png, 0, 20))).Text("あと"));
    EXPECT_EQ(damaged.fault, RenderFault::PictureDamaged);
    EXPECT_EQ(damaged.text, "あと");

    NoteBuilder large;
    large.Picture(SolidPng(2001, 2000, Qt::red));
    EXPECT_TRUE(Render(large).skippedLargePicture);
    EXPECT_EQ(Render(large).fault, RenderFault::None);
    EXPECT_EQ(Render(large, {.settings = {.ddbLimit = false}}).image.pixelColor(9, 9), Qt::red);

    EXPECT_EQ(Render(NoteBuilder().Picture(png, 32767, 32767), {.scale = 4}).image.pixelColor(99, 99), Qt::red);
}

/// A note whose picture is far larger than the memory left: reading it runs out of memory.
void TellsAPictureLargerThanTheMemoryLeftAndGoesOn() {
    const kit::ScratchFolder scratch;
    const Bytes png = SolidPng(5, 5, Qt::red);
    const Path large = NoteBuilder().Text("まえ").Picture(png).SaveGrown(scratch / "LARGE.NTD", png, 512U << 20);
    const NotePage page = NoteReader(large).ReadPage(1).page;
    RenderedPage rendered;
    {
        const kit::ShortAddressSpace shortOfMemory(std::size_t{256} << 20);
        rendered = PageRenderer().Render(page, {});
    }
    EXPECT_EQ(rendered.fault, RenderFault::NoMemory);
    EXPECT_EQ(rendered.text, "まえ");
}

TEST(Renderer, APictureLargerThanTheMemoryLeftIsToldAndThePageGoesOn) {
    kit::InARunShortOfAddressSpace(TellsAPictureLargerThanTheMemoryLeftAndGoesOn);
}

TEST(Renderer, AHiddenMarkStillTakesClicks) {
    NoteBuilder note;
    note.Sound(ToBytes("RIFF....WAVE"));
    const RenderedPage hidden = Render(note, {.settings = {.transparentObjectIcon = true}});
    EXPECT_EQ(hidden.HotspotAt({27, 27})->object->Extension(), "WAV");
    EXPECT_EQ(hidden.image, Render(NoteBuilder().Text("")).image);
    EXPECT_NE(hidden.image, Render(note).image);
}

TEST(Animations, FramesFollowTheirDelaysForEverAndTheListIsBounded) {
    const Bytes gif =
        kit::BuildGif(20, 10, {0xFF0000, 0x00FF00},
                      {{.width = 10, .height = 10, .indices = {0}, .transparentIndex = {}, .delay = 50, .disposal = 2},
                       {.left = 10, .width = 10, .height = 10, .indices = {1}, .transparentIndex = {}, .disposal = 2}});
    CGifAnimationList animations(1);
    QImage image = Render(NoteBuilder().Picture(gif).Picture(gif), {.animations = &animations}).image;
    const QRect moving(0, 0, 20, 10);
    EXPECT_FALSE(Shows(image, moving, Qt::red));
    EXPECT_TRUE(Shows(image, moving.translated(20, 0), Qt::red)) << "the one too many is a still picture";

    EXPECT_EQ(animations.AnimateAll(image, 1000), moving);
    EXPECT_TRUE(Shows(image, moving, Qt::red));
    EXPECT_TRUE(animations.AnimateAll(image, 1499).isEmpty());
    animations.AnimateAll(image, 1500);
    EXPECT_TRUE(Shows(image, moving, Qt::green));
    EXPECT_FALSE(Shows(image, moving, Qt::red));
    animations.AnimateAll(image, 1500);
    EXPECT_TRUE(Shows(image, moving, Qt::red));
}

TEST(Animations, AGifWithAnOversizedImageStaysStill) {
    const Bytes gif =
        kit::BuildGif(10, 10, {0xFF0000},
                      {{.width = 10, .height = 10, .indices = {0}}, {.width = 2001, .height = 2000, .indices = {0}}});
    CGifAnimationList animations(1);
    EXPECT_EQ(Render(NoteBuilder().Picture(gif), {.animations = &animations}).image.pixelColor(5, 5), Qt::red);
    EXPECT_TRUE(animations.IsEmpty());
}

// A still GIF takes the room of its logical screen, or its stored size, and its image is scaled with the screen and
// lies where it lies there. The next item shows the room.
TEST(Renderer, AStillGifLiesOnItsScreenScaledByItsStoredSize) {
    const Bytes placed =
        kit::BuildGif(100, 80, {0xFF0000}, {{.left = 10, .top = 10, .width = 40, .height = 30, .indices = {0}}});
    const Bytes largerThanItsScreen = kit::BuildGif(32, 24, {0xFF0000}, {{.width = 64, .height = 48, .indices = {0}}});
    const Bytes onAHugeScreen = kit::BuildGif(3000, 3000, {0xFF0000}, {{.width = 64, .height = 48, .indices = {0}}});
    const struct {
        const char* name;
        Bytes gif;
        QSize stored;
        QRect image;
        int next;
    } cases[] = {
        {"stored at twice its screen", placed, {200, 160}, {20, 20, 80, 60}, 200},
        {"stored at its screen", placed, {100, 80}, {10, 10, 40, 30}, 100},
        {"stored at another shape", placed, {50, 160}, {5, 20, 20, 60}, 50},
        {"no stored size", placed, {}, {10, 10, 40, 30}, 100},
        {"an image larger than its screen is cut to it", largerThanItsScreen, {}, {0, 0, 32, 24}, 32},
        {"a screen above the size limit takes no room", onAHugeScreen, {}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NoteBuilder note;
        note.Picture(c.gif, c.stored.width(), c.stored.height()).Picture(SolidPng(10, 10, Qt::blue));
        const RenderedPage page = Render(note);
        EXPECT_EQ(kit::AreaOf(page.image, Qt::red), c.image);
        EXPECT_EQ(kit::AreaOf(page.image, Qt::blue).left(), c.next);
    }
}

TEST(Renderer, AutomaticLinksEndWhereTheProgramWantsThem) {
    const Sjis tail = "\x81\x40x";  // a full-width blank
    const Sjis longAscii = "http://" + Repeated("a", 300);
    const Sjis longWide = "http://" + Repeated("あ", 300);
    const struct {
        Sjis text;
        bool wide;
        Sjis target;
        std::size_t characters;
    } cases[] = {
        {"http://a.jp/あい x", true, "http://a.jp/あい", 14},
        {"http://a.jp/あい x", false, "http://a.jp/", 12},
        {"http://a.jp/ｱ" + tail, true, "http://a.jp/ｱ\x81\x40x", 15},
        {"http://a.jp/\x7F"
         "b",
         true, "http://a.jp/", 12},
        {"http://a.jp/\x01"
         "b",
         true, "http://a.jp/", 12},
        {longAscii, true, longAscii.Left(255), 255},
        {longAscii, false, longAscii.Left(256), 256},
        {longWide, true, longWide.Left(7 + 2 * 248), 255},
        {"Http://a.jp/", true, {}, 0},
    };
    for (const auto& [text, wide, target, characters] : cases) {
        const RenderedPage page =
            Render(NoteBuilder().Text(text), {.settings = {.autoUrlJump = true}, .wideAutoUrls = wide});
        EXPECT_EQ(page.hotspots.size(), characters) << text.Utf8() << wide;
        if (characters != 0) {
            EXPECT_EQ(page.hotspots.back().link->target, target) << text.Utf8() << wide;
        }
    }
}

TEST(Renderer, LeavesOutTheTextOfABlockThatBeginsBelowThePage) {
    using enum WritingMode;
    const struct {
        WritingMode mode;
        int lines;
        bool kept;
    } cases[] = {{Horizontal, 24, true}, {Horizontal, 25, false}, {Vertical, 38, true}, {Vertical, 39, false}};
    for (const auto [mode, lines, kept] : cases) {
        NoteBuilder note;
        note.Writing(mode).Text(Repeated("a\n", lines));
        note.Page().items.push_back(NoteText{"後"});
        EXPECT_EQ(Render(note).text.EndsWith("後"), kept) << lines;
    }
}

}  // namespace
}  // namespace kuralim::page
