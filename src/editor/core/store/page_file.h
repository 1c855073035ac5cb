#pragma once

#include <optional>

#include "editor/core/text/flow_text.h"

// The text file that the editor keeps for each page of the open note; see docs/editor-files.md.
namespace kuralim::editor {

struct PageValues {
    PageColours colours;
    bool hideNext = false;
    bool hidePrevious = false;
    /// 0: the page does not turn by itself.
    int autoSeconds = 0;
    /// From 1; 0 is the next page.
    int autoPage = 0;
    WritingMode writingMode = WritingMode::Horizontal;
    /// See NoteMusic::repeat.
    std::uint8_t musicRepeat = 0;

    int TextColourIndex() const { return MatchStandardColour(colours.text); }
    bool operator==(const PageValues&) const = default;
};

struct PageFile {
    PageValues values;
    FlowText text;
    /// How many cells lie on the page; only these go into the note. Nothing for a text that the user never edited,
    /// which is written whole.
    std::optional<std::size_t> visibleCells;

    bool operator==(const PageFile&) const = default;
};

Bytes EncodePageFile(const PageFile& page);
/// Nothing when the file is damaged. `defaultLevel` goes to an empty last paragraph.
std::optional<PageFile> DecodePageFile(ByteView bytes, int defaultLevel);

/// A cell in its twelve bytes, as the clipboard holds it too.
void WriteRecord(ByteWriter& out, const CellRecord& cell);
CellRecord ReadRecord(ByteReader& in);

}  // namespace kuralim::editor
