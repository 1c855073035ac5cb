#pragma once

#include "editor/core/store/note_import.h"
#include "editor/messages/messages.h"

namespace kuralim::editor {

/// Tells the user why a note could not be read.
void ShowLoadError(const Messages& messages, const LoadResult& result);

/// Asks whether to go on with the pages before a damage.
bool AskToKeepWholePages(const Messages& messages, LoadError damage);

}  // namespace kuralim::editor
