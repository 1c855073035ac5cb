#pragma once

#include <functional>

#include "editor/core/text/text_selection.h"
#include "editor/core/text/undo_ring.h"

namespace kuralim::editor {

/// The operations that change the text of the page being edited. Each is whole or not at all: one that would push
/// cells out of the grid, or past the last row that ends on the page, changes nothing, is reported as refused and
/// gives false.
class TextEditor {
public:
    struct Events {
        std::function<void()> edited = [] {};
        std::function<void()> refused = [] {};
    };

    TextEditor(const CellMetrics& metrics, UndoRing undo, Events events);
    TextEditor(const TextEditor&) = delete;
    TextEditor& operator=(const TextEditor&) = delete;

    const TextGrid& Grid() const { return m_grid; }
    TextSelection& Caret() { return m_selection; }
    const TextSelection& Caret() const { return m_selection; }
    UndoRing& History() { return m_undo; }

    /// Shows another page, with the caret at its start. `textColour` is the standard colour of new characters.
    void Load(FlowText text, WritingMode mode, int textColour);
    void SetTextColour(int colour) { m_textColour = colour; }
    /// Keeps the text, even what then lies beyond the grid, but not the undo history.
    void SetWritingMode(WritingMode mode);
    /// Whether the page, written in `mode`, still shows all that it shows now.
    bool FitsInWritingMode(WritingMode mode) const;

    void TakeUndoSnapshot(bool withDrawing = false) { m_undo.TakeUndoSnapshot(m_grid.Text(), withDrawing); }
    void TakeUndoSnapshotIfDue() { m_undo.TakeUndoSnapshotIfDue(m_grid.Text()); }
    /// Goes back to the newest snapshot. True when the drawing has to step back with it.
    bool RestoreUndoSnapshot();

    /// The style, colour and link that a character typed at the caret gets.
    CellRecord LookAtCaret() const;
    /// Inserts a character or an object in place of the selection, in the look of its neighbours.
    bool InsertCell(CellRecord cell, bool keepCaret = false);
    /// Inserts text from the input method in the same way.
    bool InsertText(const Sjis& text);
    /// Inserts cells as they are in place of the selection, without a snapshot. `levels` are those of their paragraphs.
    bool InsertClipCells(const Cells& cells, const std::vector<int>& levels = {});
    /// The same for a clip, whose lists extend those of the page.
    bool InsertClip(const FlowText& clip);
    bool NewParagraph();

    /// The keys Delete and Backspace: each deletes the selection, if there is one.
    void DeleteAtCaret();
    void Backspace();
    /// Takes no snapshot.
    void DeleteSelection();

    /// Sets the font level of the selected paragraphs, else of the caret's or, with `wholePage`, of all.
    bool SetParagraphFont(int level, bool wholePage);
    /// Nothing when the selected paragraphs differ.
    std::optional<int> GetSelectionFontLevel() const;
    void SetSelectionStyle(std::uint8_t style);
    /// With `wholePage`, recolours every character that still has the standard colour instead.
    void SetSelectionColour(int colour, bool wholePage);

    /// The selected cells that lie on the page, and the levels of their paragraphs.
    FlowText CollectRecords() const;

    /// Any other change of the text, such as the size of an object or a link.
    bool Change(const std::function<void(FlowText&)>& change);

    /// Lays `preview` out as the page would be with `text` typed at the caret, and gives the place of that text.
    GridRange Preview(const Sjis& text, TextGrid& preview) const;

private:
    bool Transaction(const std::function<void()>& work);
    void Apply(const std::function<void(FlowText&)>& change);
    /// Turns the blank cells before `pos` into spaces and empty paragraphs; gives the index of `pos` in `text`.
    std::size_t FillUpToCaret(FlowText& text, GridPos pos) const;
    void Insert(const Cells& cells, const std::vector<int>& levels = {}, bool keepCaret = false);
    void Erase(GridRange range);
    void EraseSelection();
    void DeleteCell(bool fill);
    void DeleteSelectionAsRun();
    std::pair<int, int> SelectedRows() const;
    void RestyleSelection(const std::function<void(CellRecord&)>& restyle);

    TextGrid m_grid;
    TextSelection m_selection{m_grid};
    UndoRing m_undo;
    Events m_events;
    int m_textColour = 0;
};

}  // namespace kuralim::editor
