#pragma once

#include "editor/core/text/flow_text.h"
#include "editor/dialogs/jump_target_dialog.h"

// The links of a page's cells, with the page's lists of targets and messages.
namespace kuralim::editor {

/// Places in a text's cells; `end` is not among them.
struct CellSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};

/// Characters and pictures.
bool IsLinkable(const CellRecord& cell);

/// Empty when the cell has none, or the list lacks it.
Sjis TargetOf(const FlowText& text, const CellRecord& cell);
Sjis MessageOf(const FlowText& text, const CellRecord& cell);

/// The place of `entry` in a list of targets or messages. A new one takes a free slot or is appended; nothing when the
/// list is full.
std::optional<std::size_t> FindOrAddEntry(std::vector<Sjis>& list, const Sjis& entry, bool ignoreCase = false);

/// Objects become blanks and row ends `rowEnd`.
Sjis GetSelectedText(const FlowText& text, CellSpan span, const Sjis& rowEnd = {});
bool SelectionHasLinkableCells(const FlowText& text, CellSpan span);
/// The last page, the first target and the first message among the cells.
JumpLink GetSelectionLink(const FlowText& text, CellSpan span);

/// `text` is fit for use only after `Linked`.
LinkResult SetSelectionLink(FlowText& text, CellSpan span, const JumpLink& link);
/// Also frees the messages that no cell carries any more.
void RemoveSelectionLink(FlowText& text, CellSpan span);

/// What is shown while the pointer rests on the cell; empty for nothing.
Sjis LinkTip(const FlowText& text, const CellRecord& cell, bool reading);

}  // namespace kuralim::editor
