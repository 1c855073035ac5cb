#pragma once

#include <span>
#include <vector>

#include "formats/note/page_text.h"

namespace kuralim::editor {

using Cells = std::vector<CellRecord>;

CellRecord CharacterCell(std::uint16_t code, const CellRecord& look);
CellRecord RowEndCell();
/// `number` names the object's file among those of its kind on the page; see ObjectFiles.
CellRecord ObjectCell(CellKind kind, int number);
inline int FileNumberOf(const CellRecord& object) {
    return object.text[0];
}

/// Characters in the style, colour and link of `look`, with a row end for each CR. Other control bytes are skipped.
/// Takes at most 50 lines and about 5000 bytes.
Cells TextToClipCells(const Sjis& text, const CellRecord& look);

/// The text of a page before it is broken into rows.
struct FlowText {
    Cells cells;
    /// The font level of each paragraph: one more than there are row ends, since the last paragraph may be empty.
    std::vector<int> levels{0};
    std::vector<Sjis> targets;
    /// An empty message is a free slot.
    std::vector<Sjis> messages;

    /// `defaultLevel` goes to an empty last paragraph, which files do not hold.
    static FlowText FromParagraphs(const std::vector<Paragraph>& paragraphs, int defaultLevel);
    /// The paragraphs that the first `cellLimit` cells make.
    std::vector<Paragraph> Paragraphs(std::size_t cellLimit = SIZE_MAX) const;

    std::size_t ParagraphAt(std::size_t index) const;
    /// New paragraphs take the level of the one they are split from.
    void Insert(std::size_t index, std::span<const CellRecord> inserted);
    /// Joined paragraphs keep the earlier one's level, unless that one was empty.
    void Erase(std::size_t begin, std::size_t end);

    bool operator==(const FlowText&) const = default;
};

}  // namespace kuralim::editor
