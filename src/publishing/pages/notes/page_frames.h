#pragma once

#include "publishing/pages/notes/conversion.h"

namespace kuralim::publishing {

/// The note's title for the browser's title bar: half-width katakana become full-width.
Sjis TitleToFullWidth(const Sjis& title);

/// Writes a page's frameset, its menu frame, and its data frame around `body`, which begins with the BODY tag.
void WritePageFrames(NoteConversion& conversion, const NotePage& page, const Sjis& body);

/// Writes who.htm, with no more about the author than the privacy allows.
void WriteWhoPage(NoteConversion& conversion);

}  // namespace kuralim::publishing
