#pragma once

#include <cstdint>

#include "base/sjis.h"

// Notes hold no half-width katakana that was typed: it becomes full-width, and with the setting AutoDakuon a voiced
// mark joins the character before it.
namespace kuralim::editor {

/// For a finished string of the input method. Here a voiced mark that cannot join its katakana is dropped.
Sjis WidenKana(const Sjis& text, bool autoDakuon);

/// For characters typed one by one. Here a mark that cannot join stays a character of its own.
class KanaTyper {
public:
    struct Typed {
        std::uint16_t code = 0;
        bool replacesPrevious = false;
    };

    explicit KanaTyper(bool autoDakuon) : m_autoDakuon(autoDakuon) {}

    Typed Type(std::uint16_t code);
    /// The character typed last no longer stands before the caret.
    void Reset() { m_previous = 0; }

private:
    bool m_autoDakuon;
    std::uint16_t m_previous = 0;
};

}  // namespace kuralim::editor
