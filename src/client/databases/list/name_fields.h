#pragma once

#include <functional>

#include "desktop/entry_field.h"

// The two fields with which a database, a keyword or a kind gets its name.
namespace kuralim::client {

struct ClientState;

/// Without trailing blanks; empty when it holds nothing else.
Sjis TrimmedValue(const desktop::EntryField& field);

/// The field "読みがな", which is the first step of its dialog.
class ReadingField : public desktop::EntryField {
public:
    ReadingField();

    /// Refuses an empty reading and kanji, and takes the focus then. Katakana is turned into hiragana, with a word to
    /// the user.
    bool Check(const ClientState& state);

    /// The user has come back into the field.
    std::function<void()> onEntered;

protected:
    void focusInEvent(QFocusEvent* event) override;
};

}  // namespace kuralim::client
