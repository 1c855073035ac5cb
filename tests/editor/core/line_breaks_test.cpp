#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "base/files.h"
#include "editor/core/text/text_grid.h"
#include "kit/note_builder.h"
#include "kit/places.h"
#include "kit/qt/sample_pictures.h"
#include "page/flow.h"
#include "page/fonts.h"
#include "page/renderer.h"
#include "publishing/pages/notes/note_converter.h"

// The editor has a grid of its own, and the published pages are HTML; a reader must still see every cell where its
// author did.

namespace kuralim::editor {
namespace {

constexpr QRect kCanvas(0, 0, kPageWidth, kPageHeight);
/// They fit more than a hundred narrow characters into a line.
const NoteFonts kSmallFonts{{{.points = 6}, {.points = 9}, {.points = 7}, {.points = 12}}};

class NoteMetrics : public CellMetrics {
public:
    explicit NoteMetrics(const NoteFonts& fonts) : m_noteFonts(fonts) {}

    QSize CharacterSize(const CellRecord& character, int level, WritingMode mode) const override {
        const int points = m_noteFonts[mode == WritingMode::Manuscript ? 0 : level].points;
        const page::GlyphFont& font = m_fonts.Get({.pixelSize = page::PixelsOfPoints(points)});
        return {font.Advance(character.Code()), font.Depth()};
    }

    QSize ObjectSize(const CellRecord& object) const override {
        const QSize mark(page::kObjectMarkSize, page::kObjectMarkSize);
        switch (object.kind) {
        case CellKind::Picture: return {object.width, object.height};
        // As the viewer shows a video that it cannot play, and as printing shows every one.
        case CellKind::Video: return QSize(object.width, object.height).expandedTo(mark);
        default: return mark;
        }
    }

private:
    const NoteFonts& m_noteFonts;
    mutable page::GlyphFonts m_fonts;
};

/// A picture of its own size, or one scaled to it.
void AddPicture(PageText& text, CellRecord& cell, QSize size, bool natural) {
    cell.kind = CellKind::Picture;
    cell.width = static_cast<std::int16_t>(size.width());
    cell.height = static_cast<std::int16_t>(size.height());
    const NotePayload file =
        NotePayload::FromBytes(kit::SolidPng(natural ? size.width() : 4, natural ? size.height() : 4, Qt::red));
    text.objects.push_back(natural ? NoteObject::Make(ObjectKind::Picture, "PNG", file)
                                   : NoteObject::Make(ObjectKind::Picture, "PNG", file, size.width(), size.height()));
}

/// Every cell is a jump button, so that the viewer and the published page say where they have put it.
PageText RandomText(std::minstd_rand& random, bool videos = true) {
    PageText text;
    for (int count = 0; count < 8; ++count) {
        Paragraph& paragraph = text.paragraphs.emplace_back();
        paragraph.level = random() % kFontLevels;
        // Now and then a row of nearly as many narrow characters as the editor takes into one.
        const bool narrowRun = random() % 4 == 0;
        for (int length = narrowRun ? 90 + random() % 10 : random() % 60; length > 0; --length) {
            CellRecord& cell = paragraph.cells.emplace_back(CellRecord{.link = 1});
            const auto dice = narrowRun ? 9 : random() % 30;
            if (dice <= 1) {
                const QSize size(5 + random() % 200, 5 + random() % 100);
                AddPicture(text, cell, size, dice == 0);
            } else if (dice == 2) {
                cell.kind = CellKind::Other;
                text.objects.push_back(NoteObject::Make(ObjectKind::Other, "TXT", NotePayload::FromBytes({1})));
            } else if (dice == 3 && videos) {
                // One that a browser plays, and one that it only offers for download.
                cell.kind = CellKind::Video;
                cell.width = static_cast<std::int16_t>(random() % 300);
                cell.height = static_cast<std::int16_t>(random() % 200);
                text.objects.push_back(NoteObject::Make(ObjectKind::Video, random() % 2 == 0 ? "MPG" : "WMV",
                                                        NotePayload::FromBytes({1}), cell.width, cell.height));
            } else {
                cell.SetCode(dice < 10 ? 'a' : Sjis("あ").Codes()[0]);
            }
        }
        paragraph.cells.push_back(RowEndCell());
    }
    return text;
}

/// The corner that a cell is anchored at: its top left, or its top right in vertical writing.
QPoint Corner(const QRect& area, bool vertical) {
    return area.topLeft() + QPoint(vertical ? area.width() : 0, 0);
}

using Corners = std::vector<std::pair<int, int>>;

/// The lines that the characters and objects of a published horizontal page stand in, in their order.
std::vector<int> PublishedLines(const Sjis& page) {
    const std::string& html = page.Raw();
    std::vector<int> lines;
    int line = 0;
    for (std::size_t at = html.find("<PRE>") + 5; at < html.size() && html.compare(at, 6, "</PRE>") != 0; ++at) {
        if (html.compare(at, 7, "<script") == 0) {
            at = html.find("</script>", at) + 8;
        } else if (html[at] == '<') {
            if (html.compare(at, 4, "<IMG") == 0 || html.compare(at, 4, "<img") == 0) {
                lines.push_back(line);
            }
            at = html.find('>', at);
        } else if (html[at] == '\n') {
            ++line;
        } else if (html[at] != ' ') {
            lines.push_back(line);
            at += IsLeadByte(static_cast<std::uint8_t>(html[at])) ? 1 : 0;
        }
    }
    return lines;
}

/// The top right corners of the areas of a published vertical page that lie on it.
Corners PublishedCorners(const Sjis& page) {
    Corners corners;
    for (std::size_t at = page.Find("COORDS=\""); at != Sjis::npos; at = page.Find("COORDS=\"", at + 1)) {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        EXPECT_EQ(std::sscanf(page.Raw().c_str() + at, "COORDS=\"%d,%d %d,%d\"", &left, &top, &right, &bottom), 4);
        if (QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).intersects(kCanvas)) {
            corners.emplace_back(right, top);
        }
    }
    return corners;
}

class LineBreaks : public testing::Test {
protected:
    /// Lays the text out in the editor, the viewer and a published page, and compares where each cell went.
    void ExpectSamePlaces(const PageText& text, WritingMode mode, const std::string& what) {
        kit::NoteBuilder note;
        NotePage& page = note.Page();
        note.Model().fonts = m_fonts;
        page.writingMode = mode;
        page.items = EncodePageText(text, kStandardBlack);
        const auto shown = m_renderer.Render(page, {.settings = {}, .fonts = m_fonts}).hotspots;
        ASSERT_FALSE(shown.empty()) << what;

        TextGrid grid(m_metrics);
        grid.LayoutRecords(FlowText::FromParagraphs(text.paragraphs, 0), mode);
        ASSERT_EQ(grid.Excess(), 0U) << what;
        std::vector<GridPos>& cells = m_cells;
        cells.clear();
        Corners shownOnPage;
        std::size_t hotspot = 0;
        for (std::size_t index = 0; index < grid.Text().cells.size(); ++index) {
            const CellRecord& cell = grid.Text().cells[index];
            if (cell.kind == CellKind::RowEnd) {
                continue;
            }
            cells.push_back(grid.PositionOf(index));
            const QPoint origin = grid.CellOrigin(cells.back());
            QRect area;
            if (cell.kind == CellKind::Video) {
                // The viewer leaves no hotspot on a video; its room is all that the text around it shows.
                const QSize size = m_metrics.ObjectSize(cell);
                area = QRect(grid.IsVertical() ? origin - QPoint(size.width(), 0) : origin, size);
            } else if (hotspot == shown.size()) {
                // The viewer stops where the page ends.
                continue;
            } else {
                area = shown[hotspot++].area;
                ASSERT_EQ(Corner(area, grid.IsVertical()), origin) << what << ", cell " << index;
            }
            if (area.intersects(kCanvas)) {
                const QPoint corner = Corner(area, true);
                shownOnPage.emplace_back(corner.x(), corner.y());
            }
        }
        ASSERT_EQ(hotspot, shown.size()) << what;

        const Sjis published = Publish(note);
        if (grid.IsVertical()) {
            EXPECT_EQ(PublishedCorners(published), shownOnPage) << what;
            return;
        }
        std::vector<int> rows;
        for (const GridPos& cell : cells) {
            rows.push_back(cell.row);
        }
        EXPECT_EQ(PublishedLines(published), rows) << what;
    }

    /// The editor keeps to its own grid; on any other, the viewer and the published page must still agree.
    void ExpectSamePlacesOnGrid(const PageText& text, ManuscriptGrid grid, const std::string& what) {
        kit::NoteBuilder note;
        note.Model().fonts = m_fonts;
        NotePage& page = note.Page();
        page.writingMode = WritingMode::Manuscript;
        page.grid = grid;
        page.items = EncodePageText(text, kStandardBlack);
        Corners shownOnPage;
        for (const page::CItemHotspot& hotspot : m_renderer.Render(page, {.settings = {}, .fonts = m_fonts}).hotspots) {
            if (hotspot.area.intersects(kCanvas)) {
                const QPoint corner = Corner(hotspot.area, true);
                shownOnPage.emplace_back(corner.x(), corner.y());
            }
        }
        ASSERT_FALSE(shownOnPage.empty()) << what;
        EXPECT_EQ(PublishedCorners(Publish(note)), shownOnPage) << what;
    }

    /// A note of an older editor: the viewer leaves room between its lines and the editor does
    /// not, so only the lines themselves must agree. Each line of the editor is one line of the viewer, and each cell
    /// begins as far along it. A published horizontal page wraps it in the character columns of its time.
    void ExpectSameLinesInOldNote(const PageText& text, WritingMode mode, const std::string& what) {
        kit::NoteBuilder note;
        note.Model().fonts = m_fonts;
        NotePage& page = note.Page();
        page.writingMode = mode;
        page.items = EncodePageText(text, kStandardBlack);
        // As the viewer draws such a note.
        const auto shown = m_renderer.Render(page, {.settings = {}, .fonts = m_fonts, .lineGap = 3}).hotspots;
        ASSERT_FALSE(shown.empty()) << what;

        TextGrid grid(m_metrics);
        grid.LayoutRecords(FlowText::FromParagraphs(text.paragraphs, 0), mode);
        const bool vertical = grid.IsVertical();
        std::size_t hotspot = 0;
        int lastRow = -1;
        int lastEdge = 0;
        for (std::size_t index = 0; index < grid.Text().cells.size() && hotspot < shown.size(); ++index) {
            const CellRecord& cell = grid.Text().cells[index];
            if (cell.kind == CellKind::RowEnd || cell.kind == CellKind::Video) {
                continue;
            }
            const GridPos place = grid.PositionOf(index);
            const QPoint origin = grid.CellOrigin(place);
            const QPoint corner = Corner(shown[hotspot++].area, vertical);
            ASSERT_EQ(vertical ? corner.y() : corner.x(), vertical ? origin.y() : origin.x())
                << what << ", cell " << index;
            // Lines run down the page, columns to the left; the gap only moves a line further on.
            const int edge = vertical ? -corner.x() : corner.y();
            if (place.row == lastRow) {
                ASSERT_EQ(edge, lastEdge) << what << ", cell " << index;
            } else {
                ASSERT_GE(edge, vertical ? -origin.x() : origin.y()) << what << ", cell " << index;
                ASSERT_TRUE(lastRow < 0 || edge > lastEdge) << what << ", cell " << index;
            }
            lastRow = place.row;
            lastEdge = edge;
        }
        EXPECT_EQ(hotspot, shown.size()) << what;
        if (!vertical) {
            EXPECT_EQ(PublishedLines(Publish(note, true)), ColumnLines(text)) << what;
        }
    }

    /// The line of each cell but the ends of paragraphs when they go by the columns of old notes.
    std::vector<int> ColumnLines(const PageText& text) const {
        page::Flow flow = page::Flow::InColumns();
        std::vector<int> lines;
        std::size_t object = 0;
        for (const Paragraph& paragraph : text.paragraphs) {
            for (const CellRecord& cell : paragraph.cells) {
                if (cell.kind == CellKind::RowEnd) {
                    flow.EndParagraph(0);
                } else if (cell.IsCharacter()) {
                    const int bytes = cell.kind == CellKind::DoubleByte ? 2 : 1;
                    lines.push_back(flow.PlaceColumnCharacter(bytes, paragraph.level == 1).line);
                } else if (const NoteObject& shown = text.objects[object++];
                           cell.kind == CellKind::Picture && shown.width == 0) {
                    lines.push_back(flow.PlacePicture(m_metrics.ObjectSize(cell)).line);
                } else {
                    lines.push_back(flow.PlaceObject(m_metrics.ObjectSize(cell)).line);
                }
            }
        }
        return lines;
    }

    /// Gives the data frame of the first page, of the note as it is or of an older editor.
    Sjis Publish(const kit::NoteBuilder& note, bool old = false) {
        EXPECT_TRUE(RemoveTree(m_folder));
        Bytes bytes = note.Encode();
        if (old) {
            std::ranges::copy(AsBytes("NOTE9600"), bytes.begin());
        }
        EXPECT_TRUE(m_converter.ConvertNote(NoteReader(NotePayload::FromBytes(bytes)), m_folder, m_context));
        return ReadText(m_folder / "pgd001.htm").ValueOr({}).Replaced("\r\n", "\n");
    }

    struct Silent : publishing::Progress {
        void Tell(const Sjis& /*caption*/, const Sjis& /*message*/) override {}
    };

    NoteFonts m_fonts = UsualNoteFonts();
    const NoteMetrics m_metrics{m_fonts};
    /// Where the editor put each cell but the ends of paragraphs.
    std::vector<GridPos> m_cells;
    page::PageRenderer m_renderer;
    kit::ScratchFolder m_scratch;
    Path m_folder = m_scratch / "c0001000";
    Silent m_progress;
    publishing::SiteFiles m_files{m_progress};
    publishing::NoteConverter m_converter{m_files};
    publishing::ConversionContext m_context{.privacy = publishing::Privacy::Parse("ON")};
};

TEST_F(LineBreaks, TheViewerAndThePublishedPagesPutEveryCellWhereTheEditorDoes) {
    std::minstd_rand random(1);
    for (int round = 0; round < 120; ++round) {
        m_fonts = round < 60 ? UsualNoteFonts() : kSmallFonts;
        const PageText text = RandomText(random);
        ExpectSamePlaces(text, static_cast<WritingMode>(round % 3), "round " + std::to_string(round));
    }
    // Videos have no hotspot in the viewer, so only the editor could say where they went.
    const ManuscriptGrid grids[] = {{25, 15}, {40, 30}, {31, 0}, {19, 31}};
    for (int round = 0; round < 20; ++round) {
        m_fonts = round % 2 == 0 ? UsualNoteFonts() : kSmallFonts;
        ExpectSamePlacesOnGrid(RandomText(random, false), grids[round % 4], "grid round " + std::to_string(round));
    }
}

TEST_F(LineBreaks, TheViewerWrapsAnOldNoteWhereTheEditorDoes) {
    std::minstd_rand random(2);
    for (int round = 0; round < 60; ++round) {
        m_fonts = round % 2 == 0 ? UsualNoteFonts() : kSmallFonts;
        ExpectSameLinesInOldNote(RandomText(random), static_cast<WritingMode>(round % 3),
                                 "old round " + std::to_string(round));
    }
}

// Just short of the edge and right at it; where each goes is the line's rule to say, which the flow's tests hold.
TEST_F(LineBreaks, APictureAtTheRightEdgeWrapsAsThePagesRuleSays) {
    for (const bool natural : {true, false}) {
        for (const int width : {313, 314}) {
            PageText text;
            Paragraph& paragraph = text.paragraphs.emplace_back();
            for (const int picture : {300, width}) {
                AddPicture(text, paragraph.cells.emplace_back(CellRecord{.link = 1}), {picture, 40}, natural);
            }
            paragraph.cells.push_back(CellRecord{.link = 1});
            paragraph.cells.back().SetCode('a');
            const std::string what = std::to_string(width) + (natural ? " at its own size" : " scaled");
            ExpectSamePlaces(text, WritingMode::Horizontal, what);
            ASSERT_EQ(m_cells.size(), 3U);
            EXPECT_EQ(m_cells[1].row, WrapsInLine(300, width, kTextWidth) ? 1 : 0) << what;
        }
    }
}

// Each follows its own rule: the editor closes a row after a hundred cells, while the viewer and the published page
// wrap by width alone, so a note in small letters reads in longer lines than it was written in.
TEST_F(LineBreaks, OnlyTheEditorClosesARowAfterAHundredCells) {
    m_fonts = kSmallFonts;
    PageText text;
    Paragraph& paragraph = text.paragraphs.emplace_back();
    for (int cell = 0; cell < 120; ++cell) {
        paragraph.cells.push_back(CellRecord{.link = 1});
        paragraph.cells.back().SetCode('a');
    }
    paragraph.cells.push_back(RowEndCell());
    TextGrid grid(m_metrics);
    grid.LayoutRecords(FlowText::FromParagraphs(text.paragraphs, 0), WritingMode::Horizontal);
    EXPECT_EQ(grid.PositionOf(99).row, 0);
    EXPECT_EQ(grid.PositionOf(100).row, 1);

    kit::NoteBuilder note;
    note.Model().fonts = m_fonts;
    note.Page().items = EncodePageText(text, kStandardBlack);
    const auto shown = m_renderer.Render(note.Page(), {.settings = {}, .fonts = m_fonts}).hotspots;
    ASSERT_EQ(shown.size(), 120U);
    EXPECT_EQ(shown[100].area.top(), shown[0].area.top());
    EXPECT_EQ(PublishedLines(Publish(note)), std::vector<int>(120, 0));
}

}  // namespace
}  // namespace kuralim::editor
