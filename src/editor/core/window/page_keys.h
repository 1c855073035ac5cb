#pragma once

#include "editor/core/text/kana_input.h"
#include "editor/core/window/page_pointer.h"

namespace kuralim::editor {

/// The keyboard and the input method in write mode.
class PageKeys {
public:
    PageKeys(TextEditor& text, PagePointer& pointer, bool autoDakuon)
        : m_text(text), m_pointer(pointer), m_autoDakuon(autoDakuon), m_typer(autoDakuon) {}

    /// False for a key that neither moves nor edits.
    bool OnKeyDown(int key, Qt::KeyboardModifiers modifiers);
    /// A character as Sjis::Codes() gives it.
    void OnChar(std::uint16_t code);
    void OnImeResult(const Sjis& text);

private:
    bool MoveCaret(int key, Qt::KeyboardModifiers modifiers);
    bool Edit(int key);

    TextEditor& m_text;
    PagePointer& m_pointer;
    bool m_autoDakuon;
    KanaTyper m_typer;
    /// Where the character typed last went; a voiced mark joins it only while the caret is right behind it.
    std::size_t m_behindTyped = 0;
};

}  // namespace kuralim::editor
