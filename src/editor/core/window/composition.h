#pragma once

#include <QRegion>

#include "editor/core/text/text_editor.h"

class QInputMethodEvent;

namespace kuralim::editor {

/// The input method's unfinished text. It is shown at the caret, in a copy of the page, and is no part of the note.
class Composition {
public:
    explicit Composition(const CellMetrics& metrics) : m_grid(metrics) {}

    /// Takes the event's pre-edit text, which may be empty.
    void Update(const QInputMethodEvent& event, const TextEditor& text);
    void Clear() { m_active = false; }
    bool IsActive() const { return m_active; }

    /// The page with the text in it.
    const TextGrid& Grid() const { return m_grid; }
    /// The underline, the clause being converted and the caret, in page pixels.
    QRegion Marks() const;
    QRect CaretRect() const { return m_grid.GetCaretRect(m_caret); }

private:
    TextGrid m_grid;
    bool m_active = false;
    GridRange m_text;
    GridRange m_clause;
    GridPos m_caret;
};

}  // namespace kuralim::editor
