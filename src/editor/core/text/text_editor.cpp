#include "editor/core/text/text_editor.h"

#include <algorithm>

namespace kuralim::editor {
namespace {

/// Gives the paragraphs that `cells` made at `index` the levels they had where they were copied. The paragraphs at
/// either end keep the page's level where they hold text of the page.
void TakeLevels(FlowText& text, std::size_t index, const Cells& cells, const std::vector<int>& levels) {
    const std::size_t end = index + cells.size();
    const std::size_t first = text.ParagraphAt(index);
    const std::size_t last = text.ParagraphAt(end);
    const bool textBefore = index > 0 && text.cells[index - 1].kind != CellKind::RowEnd;
    const bool textBehind = end < text.cells.size() && text.cells[end].kind != CellKind::RowEnd;
    const bool endsWithRowEnd = cells.back().kind == CellKind::RowEnd;
    for (std::size_t paragraph = first; paragraph <= last && paragraph - first < levels.size(); ++paragraph) {
        if (!(paragraph == first && textBefore) && !(paragraph == last && (textBehind || endsWithRowEnd))) {
            text.levels[paragraph] = std::clamp(levels[paragraph - first], 0, kFontLevels - 1);
        }
    }
}

/// A text that already runs beyond the grid can gain a paragraph without losing another cell to it.
bool HasTooManyParagraphs(const FlowText& text) {
    return !text.cells.empty() && text.ParagraphAt(text.cells.size() - 1) >= PageText::kMaxParagraphs;
}

}  // namespace

TextEditor::TextEditor(const CellMetrics& metrics, UndoRing undo, Events events)
    : m_grid(metrics), m_undo(std::move(undo)), m_events(std::move(events)) {}

void TextEditor::Load(FlowText text, WritingMode mode, int textColour) {
    m_grid.LayoutRecords(std::move(text), mode);
    m_selection = TextSelection(m_grid);
    m_textColour = textColour;
}

void TextEditor::SetWritingMode(WritingMode mode) {
    Load(m_grid.Text(), mode, m_textColour);
    // A snapshot was cut to the page's edge the other way, and brought back might run past it this way.
    m_undo.Clear();
    m_events.edited();
}

bool TextEditor::FitsInWritingMode(WritingMode mode) const {
    TextGrid trial = m_grid;
    trial.LayoutRecords(m_grid.Text(), mode);
    return trial.Excess() <= m_grid.Excess() && trial.CellsPastPage() <= m_grid.CellsPastPage();
}

bool TextEditor::RestoreUndoSnapshot() {
    std::optional<UndoRing::Snapshot> snapshot = m_undo.TakeNewest();
    if (!snapshot) {
        return false;
    }
    const QPoint caretPlace = m_grid.CellOrigin(m_selection.GetCaretCell());
    m_grid.LayoutRecords(std::move(snapshot->text), m_grid.GetWritingMode());
    m_selection.SetCaret(m_grid.HitTest(caretPlace, false).value_or(GridPos()));
    m_events.edited();
    return snapshot->withDrawing;
}

bool TextEditor::Transaction(const std::function<void()>& work) {
    FlowText before = m_grid.Text();
    const TextSelection selection = m_selection;
    const std::size_t excess = m_grid.Excess();
    const std::size_t pastPage = m_grid.CellsPastPage();
    work();
    // What a page already held beyond its edge stays, but no edit adds to it: the caret could not follow, and the
    // note keeps only what the page shows.
    if (m_grid.Excess() > excess || m_grid.CellsPastPage() > pastPage || HasTooManyParagraphs(m_grid.Text())) {
        m_grid.LayoutRecords(std::move(before), m_grid.GetWritingMode());
        m_selection = selection;
        m_events.refused();
        return false;
    }
    if (m_grid.Text() != before) {
        m_events.edited();
    }
    return true;
}

void TextEditor::Apply(const std::function<void(FlowText&)>& change) {
    FlowText text = m_grid.Text();
    change(text);
    m_grid.LayoutRecords(std::move(text), m_grid.GetWritingMode());
}

bool TextEditor::Change(const std::function<void(FlowText&)>& change) {
    return Transaction([&] { Apply(change); });
}

std::size_t TextEditor::FillUpToCaret(FlowText& text, GridPos pos) const {
    const auto cellsIn = [&](int row) { return static_cast<int>(m_grid.RowCells(row).size()); };
    const CellRecord space = CharacterCell(' ', {.colour = static_cast<std::uint8_t>(m_textColour)});
    std::size_t index = m_grid.IndexOf(pos);
    Cells filler;
    if (cellsIn(pos.row) == 0) {
        int above = pos.row - 1;
        for (; above >= 0 && cellsIn(above) == 0; --above) {
            filler.push_back(RowEndCell());
        }
        if (above >= 0 && !m_grid.EndsParagraph(above) && m_grid.HasRoomForRowEnd(above)) {
            filler.push_back(RowEndCell());
        }
        filler.insert(filler.end(), pos.column, space);
    } else if (pos.column >= cellsIn(pos.row)) {
        const int rowEnds = m_grid.EndsParagraph(pos.row) ? 1 : 0;
        index -= rowEnds;
        filler.assign(pos.column - cellsIn(pos.row) + rowEnds, space);
    }
    text.Insert(index, filler);
    return index + filler.size();
}

CellRecord TextEditor::LookAtCaret() const {
    const GridPos caret = m_selection.GetCaretCell();
    const CellRecord before = m_grid.CellAt({caret.column - 1, caret.row});
    const CellRecord behind = m_grid.CellAt(caret);
    CellRecord look{.colour = static_cast<std::uint8_t>(m_textColour)};
    if (before.IsCharacter() && behind.IsCharacter() && before.style == behind.style &&
        before.colour == behind.colour) {
        look.style = before.style;
        look.colour = before.colour;
    }
    if (before.link == behind.link && before.message == behind.message) {
        look.link = before.link;
        look.message = before.message;
    }
    return look;
}

void TextEditor::Insert(const Cells& cells, const std::vector<int>& levels, bool keepCaret) {
    if (cells.empty()) {
        return;
    }
    std::size_t index = 0;
    Apply([&](FlowText& text) {
        index = FillUpToCaret(text, m_selection.GetCaretCell());
        text.Insert(index, cells);
        TakeLevels(text, index, cells, levels);
    });
    if (!keepCaret) {
        m_selection.AdvanceCaret(index, index + cells.size());
    }
}

void TextEditor::Erase(GridRange range) {
    const std::size_t begin = m_grid.IndexOf(range.start);
    const std::size_t end = m_grid.IndexOf(range.end);
    if (begin == end) {
        m_selection.Drop();
        return;
    }
    const bool startsInText = m_grid.CellAt(range.start).kind != CellKind::Empty;
    Apply([&](FlowText& text) { text.Erase(begin, end); });
    // What follows may have moved up into the row before; the caret goes with it.
    const bool moved = startsInText && (m_grid.IndexOf(range.start) != begin ||
                                        range.start.column > std::ssize(m_grid.RowCells(range.start.row)));
    m_selection.SetCaret(moved ? m_grid.PositionOf(begin) : range.start);
}

void TextEditor::EraseSelection() {
    if (m_selection.IsSelectionActive()) {
        Erase(m_selection.NormalizeSelection());
    }
}

bool TextEditor::InsertCell(CellRecord cell, bool keepCaret) {
    TakeUndoSnapshotIfDue();
    m_undo.CountEdits(1);
    return Transaction([&] {
        EraseSelection();
        const CellRecord look = LookAtCaret();
        if (cell.IsCharacter()) {
            cell = CharacterCell(cell.Code(), look);
        } else if (cell.kind == CellKind::Picture) {
            cell.link = look.link;
            cell.message = look.message;
        }
        Insert({cell}, {}, keepCaret);
    });
}

bool TextEditor::InsertText(const Sjis& text) {
    TakeUndoSnapshotIfDue();
    m_undo.CountEdits(static_cast<int>(text.size()));
    return Transaction([&] {
        EraseSelection();
        Insert(TextToClipCells(text, LookAtCaret()));
    });
}

bool TextEditor::InsertClipCells(const Cells& cells, const std::vector<int>& levels) {
    return Transaction([&] {
        EraseSelection();
        Insert(cells, levels);
    });
}

bool TextEditor::InsertClip(const FlowText& clip) {
    return Transaction([&] {
        EraseSelection();
        Apply([&](FlowText& text) {
            text.targets = clip.targets;
            text.messages = clip.messages;
        });
        Insert(clip.cells, clip.levels);
    });
}

bool TextEditor::NewParagraph() {
    return InsertClipCells({RowEndCell()});
}

void TextEditor::DeleteSelection() {
    Transaction([&] { EraseSelection(); });
}

void TextEditor::DeleteSelectionAsRun() {
    m_undo.BeginDeletions(m_grid.Text());
    DeleteSelection();
}

void TextEditor::DeleteCell(bool fill) {
    if (!m_undo.IsDeleting()) {
        m_undo.BeginDeletions(m_grid.Text());
    }
    const GridPos caret = m_selection.GetCaretCell();
    if (m_grid.CellAt(caret).kind != CellKind::Empty) {
        Transaction([&] { Erase({caret, {caret.column + 1, caret.row}}); });
    } else if (fill) {
        Change([&](FlowText& text) { FillUpToCaret(text, caret); });
    }
}

void TextEditor::DeleteAtCaret() {
    if (m_selection.IsSelectionActive()) {
        DeleteSelectionAsRun();
    } else {
        DeleteCell(true);
    }
}

void TextEditor::Backspace() {
    const GridPos caret = m_selection.GetCaretCell();
    if (m_selection.IsSelectionActive()) {
        DeleteSelectionAsRun();
    } else if (caret.column > 0) {
        m_selection.SetCaret({caret.column - 1, caret.row});
        DeleteCell(false);
    } else if (caret.row > 0) {
        const int cellsAbove = static_cast<int>(m_grid.RowCells(caret.row - 1).size());
        m_selection.SetCaret({std::max(cellsAbove - 1, 0), caret.row - 1});
        DeleteCell(false);
    }
}

std::pair<int, int> TextEditor::SelectedRows() const {
    if (!m_selection.IsSelectionActive()) {
        return {m_selection.GetCaretCell().row, m_selection.GetCaretCell().row};
    }
    const GridRange range = m_selection.NormalizeSelection();
    return {range.start.row, range.end.row - (range.end.column == 0 && range.end.row > range.start.row ? 1 : 0)};
}

bool TextEditor::SetParagraphFont(int level, bool wholePage) {
    TakeUndoSnapshot();
    const bool selected = m_selection.IsSelectionActive();
    const std::pair<int, int> rows = wholePage && !selected ? std::pair(0, TextGrid::kRows - 1) : SelectedRows();
    const GridPos start = selected ? m_selection.NormalizeSelection().start : m_selection.GetCaretCell();
    return Transaction([&] {
        Apply([&](FlowText& text) { FillUpToCaret(text, start); });
        const std::size_t caret = m_grid.IndexOf(m_selection.GetCaretCell());
        Apply([&](FlowText& text) {
            std::fill(text.levels.begin() + m_grid.ParagraphOfRow(rows.first),
                      text.levels.begin() + m_grid.ParagraphOfRow(rows.second) + 1, level);
        });
        // The caret stays with its character while that is on the page.
        const GridPos place = m_grid.PositionOf(caret);
        m_selection.SetCaret(m_grid.RowBeginsOnPage(place.row) ? place : GridPos());
    });
}

std::optional<int> TextEditor::GetSelectionFontLevel() const {
    const auto [first, last] = SelectedRows();
    for (int row = first; row < last; ++row) {
        if (m_grid.LevelOfRow(row) != m_grid.LevelOfRow(last)) {
            return std::nullopt;
        }
    }
    return m_grid.LevelOfRow(last);
}

void TextEditor::RestyleSelection(const std::function<void(CellRecord&)>& restyle) {
    const GridRange range = m_selection.NormalizeSelection();
    const std::size_t begin = m_grid.IndexOf(range.start);
    const std::size_t end = m_grid.IndexOf(range.end);
    if (!m_selection.IsSelectionActive() || begin == end) {
        return;
    }
    TakeUndoSnapshot();
    m_selection.Drop();
    Change([&](FlowText& text) {
        for (CellRecord& cell : std::span(text.cells).subspan(begin, end - begin)) {
            if (cell.IsCharacter()) {
                restyle(cell);
            }
        }
    });
}

void TextEditor::SetSelectionStyle(std::uint8_t style) {
    RestyleSelection([style](CellRecord& cell) { cell.style = style; });
}

void TextEditor::SetSelectionColour(int colour, bool wholePage) {
    const auto index = static_cast<std::uint8_t>(colour);
    if (!wholePage) {
        RestyleSelection([index](CellRecord& cell) { cell.colour = index; });
        return;
    }
    m_selection.Drop();
    Change([&](FlowText& text) {
        for (CellRecord& cell : text.cells) {
            if (cell.IsCharacter() && cell.colour == m_textColour) {
                cell.colour = index;
            }
        }
    });
}

FlowText TextEditor::CollectRecords() const {
    const FlowText& page = m_grid.Text();
    const GridRange range = m_selection.NormalizeSelection();
    const std::size_t begin = m_grid.IndexOf(range.start);
    const std::size_t end = std::min(m_grid.IndexOf(range.end), m_grid.CountPageCells());
    if (!m_selection.IsSelectionActive() || begin >= end) {
        return {};
    }
    return {{page.cells.begin() + begin, page.cells.begin() + end},
            {page.levels.begin() + page.ParagraphAt(begin), page.levels.begin() + page.ParagraphAt(end) + 1},
            page.targets,
            page.messages};
}

GridRange TextEditor::Preview(const Sjis& text, TextGrid& preview) const {
    FlowText draft = m_grid.Text();
    std::size_t index = 0;
    if (m_selection.IsSelectionActive()) {
        const GridRange range = m_selection.NormalizeSelection();
        index = m_grid.IndexOf(range.start);
        draft.Erase(index, m_grid.IndexOf(range.end));
    } else {
        index = FillUpToCaret(draft, m_selection.GetCaretCell());
    }
    const Cells cells = TextToClipCells(text, LookAtCaret());
    draft.Insert(index, cells);
    preview.LayoutRecords(std::move(draft), m_grid.GetWritingMode());
    return {preview.PositionOf(index), preview.PositionOf(index + cells.size())};
}

}  // namespace kuralim::editor
