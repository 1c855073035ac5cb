#pragma once

#include "base/sjis.h"
#include "formats/message_id.h"

namespace kuralim {

/// How much kanji the user reads.
enum class WordingLevel {
    Hiragana = 0,    ///< Grades 1 and 2 of an elementary school.
    Elementary = 1,  ///< The kanji that older pupils read.
    Adult = 2,       ///< Full kanji and polite questions.
};

/// The level of editor and viewer, from the school type ([System] School; only its low byte counts) and the class id
/// of the session file, whose first digit is the grade.
WordingLevel ChooseWordingLevel(int school, const Sjis& classId);

/// Where the shared dialogs and paint tools get their texts; editor and client word some of them differently.
class Wording {
public:
    virtual ~Wording() = default;

    virtual WordingLevel Level() const = 0;
    /// The message at the user's level, with its `Format` placeholders unfilled. Empty for an unknown id.
    virtual Sjis Text(MessageId id) const = 0;
    /// The caption of a message box that has none of its own.
    virtual Sjis Caption() const = 0;
};

}  // namespace kuralim
