#pragma once

#include "formats/note/header.h"

namespace kuralim::viewer {

/// "3年 1組 5番", or the class's own name with the seat. A teacher, whose seat is 0, gets the name alone, if any.
Sjis ClassText(const NoteHeader& header);

}  // namespace kuralim::viewer
