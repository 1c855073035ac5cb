#pragma once

#include <optional>

#include "base/result.h"
#include "desktop/window_link.h"
#include "viewer/command_line.h"

// What the viewer tells the client screen that started it. Without such a screen nothing is sent.

namespace kuralim::viewer {

class CNoteFile;

std::optional<desktop::RemoteWindow> FindClientScreen(NoteKind kind);

/// Leaves the note and its page in SRT1000.TMP, where the editor finds what it is answering.
Status WriteReplyHandOver(const CNoteFile& note, int pageIndex);

/// Tells the database screen which of its information is now being read.
void JumpToDatabaseInfo(const Path& note);

/// Asks the database screen to show a page (from 1) of that information in a viewer of its own.
void HandOverDatabaseInfo(const Path& note, int page);

void NotifyFullScreen(bool fullScreen);

}  // namespace kuralim::viewer
