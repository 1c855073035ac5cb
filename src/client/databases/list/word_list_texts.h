#pragma once

#include "base/sjis.h"

namespace kuralim::client {

struct ClientState;

/// What the editor of a word list says, which differs between keywords and kinds.
struct WordListTexts {
    /// Of adding or of changing.
    struct Action {
        Sjis heading;
        Sjis nameTaken;
        Sjis readingTaken;
    };

    Sjis caption;
    Sjis nameLabel;
    Sjis namePrompt;
    /// What the questions call the name.
    Sjis nameInQuestion;
    Sjis emptyList;
    Sjis readingGuide;
    Sjis nameGuide;
    Sjis nothingToChange;
    Sjis nothingToDelete;
    Sjis inUse;
    /// When a teacher has locked the database.
    Sjis locked;
    Action adding;
    Action changing;
};

WordListTexts KeywordListTexts(const ClientState& state);
WordListTexts CategoryListTexts(const ClientState& state);

}  // namespace kuralim::client
