#pragma once

#include "base/sjis.h"

class QWidget;

namespace kuralim::desktop {
class EntryField;
}

// Checks of the entry dialogs. One that fails says why, gives its control the focus and returns false.
namespace kuralim::client {

struct ClientState;

/// For a field whose text is added to more often than replaced: the keyboard focus does not select it.
void PutCaretAtEndOnFocus(desktop::EntryField& field);
/// Gives `control` the focus after a box over its window has gone. Without a window manager the keys would stay with
/// the root window until the user clicked.
void FocusAfterBox(QWidget& control);

/// Always false.
bool RefuseField(QWidget& control, const Sjis& caption, const Sjis& text);

bool RequireText(desktop::EntryField& field, const Sjis& hint);

/// Refuses kanji. Katakana is turned into hiragana, which the user has to confirm anew.
bool RequireReading(desktop::EntryField& field, const ClientState& state);

/// Turns katakana into hiragana and says so; false when there was none to turn.
bool ConvertKatakanaReading(desktop::EntryField& field, const ClientState& state);

}  // namespace kuralim::client
