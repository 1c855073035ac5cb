#pragma once

#include "editor/core/text/text_grid.h"

namespace kuralim::editor {

/// From `start` up to, but without, `end`.
struct GridRange {
    GridPos start;
    GridPos end;
};

/// The caret, and the range between it and the anchor.
class TextSelection {
public:
    explicit TextSelection(const TextGrid& grid) : m_grid(&grid) {}

    GridPos GetCaretCell() const { return m_caret; }
    bool IsSelectionActive() const { return m_active; }

    /// The two ends in reading order. An end in the last column counts as the start of the next row.
    GridRange NormalizeSelection() const;
    /// The same without leading row ends; nothing when no cell remains.
    std::optional<GridRange> TrimmedRange() const;

    /// Moves the caret and drops the selection.
    void SetCaret(GridPos pos);
    /// Moves the caret and selects from the anchor, which is the caret's old place unless a selection is on.
    void ExtendTo(GridPos pos);
    void Select(GridRange range);
    void SelectAll();
    void Drop() { m_active = false; }

    /// Where the caret would go; at the edges of the page, where it is.
    GridPos CaretPrevCell() const;
    GridPos CaretNextCell() const;
    GridPos CaretPrevRow() const;
    GridPos CaretNextRow() const;

    /// Puts the caret behind the cells just inserted from `begin` to `end`, or behind the last of them on the page.
    void AdvanceCaret(std::size_t begin, std::size_t end);

    /// The run of cells around `pos` that carry its link.
    GridRange FindLinkExtent(GridPos pos) const;

private:
    GridPos LastCaretPlace(GridPos from) const;
    GridPos AcrossTo(int row) const;
    std::optional<GridPos> PlaceBehind(std::size_t index) const;

    const TextGrid* m_grid;
    GridPos m_caret;
    GridPos m_anchor;
    bool m_active = false;
};

}  // namespace kuralim::editor
