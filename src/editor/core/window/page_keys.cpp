#include "editor/core/window/page_keys.h"

namespace kuralim::editor {

bool PageKeys::OnKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if (modifiers.testFlag(Qt::ControlModifier) && m_pointer.HasObject() &&
        (key == Qt::Key_Up || key == Qt::Key_Down)) {
        m_pointer.ResizeObjectStep(key == Qt::Key_Down);
        return true;
    }
    if (!MoveCaret(key, modifiers) && !Edit(key)) {
        return false;
    }
    m_typer.Reset();
    m_pointer.SelectObjectAtCaret();
    return true;
}

bool PageKeys::MoveCaret(int key, Qt::KeyboardModifiers modifiers) {
    TextSelection& caret = m_text.Caret();
    const bool vertical = m_text.Grid().IsVertical();
    GridPos target;
    switch (key) {
    case Qt::Key_Left: target = vertical ? caret.CaretNextRow() : caret.CaretPrevCell(); break;
    case Qt::Key_Right: target = vertical ? caret.CaretPrevRow() : caret.CaretNextCell(); break;
    case Qt::Key_Up: target = vertical ? caret.CaretPrevCell() : caret.CaretPrevRow(); break;
    case Qt::Key_Down: target = vertical ? caret.CaretNextCell() : caret.CaretNextRow(); break;
    default: return false;
    }
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        caret.ExtendTo(target);
    } else {
        caret.SetCaret(target);
    }
    m_text.History().RestartCounter();
    return true;
}

bool PageKeys::Edit(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: m_text.NewParagraph(); break;
    case Qt::Key_Insert: m_text.InsertCell(CharacterCell(' ', {}), true); break;
    case Qt::Key_Delete: m_text.DeleteAtCaret(); break;
    case Qt::Key_Backspace: m_text.Backspace(); break;
    case Qt::Key_Escape: m_text.Caret().Drop(); break;
    default: return false;
    }
    return true;
}

void PageKeys::OnChar(std::uint16_t code) {
    const auto caretIndex = [this] { return m_text.Grid().IndexOf(m_text.Caret().GetCaretCell()); };
    m_pointer.Deselect();
    if (caretIndex() != m_behindTyped || m_behindTyped == 0 || m_text.Caret().IsSelectionActive()) {
        m_typer.Reset();
    }
    const KanaTyper::Typed typed = m_typer.Type(code);
    if (typed.replacesPrevious) {
        m_text.Change([&](FlowText& text) { text.cells[m_behindTyped - 1].SetCode(typed.code); });
        return;
    }
    const GridPos before = m_text.Caret().GetCaretCell();
    const bool inserted = m_text.InsertCell(CharacterCell(typed.code, {}));
    m_behindTyped = inserted && m_text.Caret().GetCaretCell() != before ? caretIndex() : 0;
}

void PageKeys::OnImeResult(const Sjis& text) {
    if (!text.empty()) {
        m_typer.Reset();
        m_text.InsertText(WidenKana(text, m_autoDakuon));
    }
}

}  // namespace kuralim::editor
