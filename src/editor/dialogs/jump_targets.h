#pragma once

#include <optional>

#include "base/sjis.h"
#include "formats/message_id.h"
#include "formats/note/text_tokens.h"

// The texts in which a page keeps the targets of its jump buttons, and the forms in which pupils type them.
namespace kuralim::editor {

bool IsInformationTarget(const Sjis& target);

/// "12.3" and page 4 give "NOTE:C0012003.* -J3". None for anything but one number, or two joined by a period.
std::optional<Sjis> MakeInformationTarget(const Sjis& typedNumber, int page);

struct InformationPlace {
    Sjis number;
    int page = 1;
};

InformationPlace ReadInformationTarget(const Sjis& target);

/// What is wrong with a typed web address, if anything.
std::optional<MessageId> CheckWebAddress(const Sjis& address);

/// The web address with which a text begins; empty when it begins otherwise.
Sjis LeadingWebAddress(const Sjis& text);

}  // namespace kuralim::editor
