#include <gtest/gtest.h>

#include <random>

#include "editor/core/text/text_grid.h"
#include "kit/qt/sample_pictures.h"
#include "page/flow.h"
#include "page/fonts.h"
#include "page/renderer.h"

// The editor has a grid of its own; a reader must still see every cell where its author did.

namespace kuralim::editor {
namespace {

class NoteMetrics : public CellMetrics {
public:
    QSize CharacterSize(const CellRecord& character, int level, WritingMode mode) const override {
        const int points = UsualNoteFonts()[mode == WritingMode::Manuscript ? 0 : level].points;
        const page::GlyphFont& font = m_fonts.Get({.pixelSize = page::PixelsOfPoints(points)});
        return {font.Advance(character.Code()), font.Depth()};
    }

    QSize ObjectSize(const CellRecord& object) const override {
        return object.kind == CellKind::Picture ? QSize(object.width, object.height)
                                                : QSize(page::kObjectMarkSize, page::kObjectMarkSize);
    }

private:
    mutable page::GlyphFonts m_fonts;
};

/// Every cell is a jump button, so that the renderer says where it has put it.
PageText RandomText(std::minstd_rand& random) {
    const NotePayload picture = NotePayload::FromBytes(kit::SolidPng(4, 4, Qt::red));
    PageText text;
    for (int count = 0; count < 8; ++count) {
        Paragraph& paragraph = text.paragraphs.emplace_back();
        paragraph.level = random() % kFontLevels;
        for (int length = random() % 60; length > 0; --length) {
            CellRecord& cell = paragraph.cells.emplace_back(CellRecord{.link = 1});
            const auto dice = random() % 30;
            if (dice == 0) {
                cell.kind = CellKind::Picture;
                cell.width = 5 + random() % 200;
                cell.height = 5 + random() % 100;
                text.objects.push_back(NoteObject::Make(ObjectKind::Picture, "PNG", picture, cell.width, cell.height));
            } else if (dice == 1) {
                cell.kind = CellKind::Other;
                text.objects.push_back(NoteObject::Make(ObjectKind::Other, "TXT", picture));
            } else {
                cell.SetCode(dice < 10 ? 'a' : Sjis("あ").Codes()[0]);
            }
        }
        paragraph.cells.push_back(RowEndCell());
    }
    return text;
}

TEST(LineBreaks, TheViewerPutsEveryCellWhereTheEditorDoes) {
    const NoteMetrics metrics;
    page::PageRenderer renderer;
    std::minstd_rand random(1);
    for (int round = 0; round < 90; ++round) {
        const PageText text = RandomText(random);
        NotePage page;
        page.writingMode = static_cast<WritingMode>(round % 3);
        page.items = EncodePageText(text, kStandardBlack);
        const auto shown = renderer.Render(page, {.settings = {}, .fonts = UsualNoteFonts()}).hotspots;
        ASSERT_FALSE(shown.empty());

        TextGrid grid(metrics);
        grid.LayoutRecords(FlowText::FromParagraphs(text.paragraphs, 0), page.writingMode);
        std::size_t index = 0;
        for (const page::CItemHotspot& cell : shown) {
            while (grid.Text().cells.at(index).kind == CellKind::RowEnd) {
                ++index;
            }
            const QPoint corner = cell.area.topLeft() + QPoint(grid.IsVertical() ? cell.area.width() : 0, 0);
            ASSERT_EQ(corner, grid.CellOrigin(grid.PositionOf(index))) << "round " << round << ", cell " << index;
            ++index;
        }
    }
}

}  // namespace
}  // namespace kuralim::editor
