#pragma once

#include "client/shell/state/client_state.h"

class QWidget;

// Copying a post, a mail or a database entry into the user's current note folder.
namespace kuralim::client {

enum class Download { Done, Refused, CannotCreate, Incomplete };
enum class Author { Shown, Hidden };

/// Sends `command` and stores the note that answers it under a free name. Leaves a whole note or no file, and the link
/// ready for the next command.
Download DownloadNote(ClientState& state, const CommandLine& command, Author author = Author::Shown);

/// Asks whether to copy the note called `title`, naming the folder it would go to.
bool ConfirmCopy(QWidget* parent, const ClientState& state, const Sjis& title);

/// Tells the user how the copy ended. A refusal is left to the caller.
void ReportCopy(QWidget* parent, const ClientState& state, const Sjis& title, Download result);

}  // namespace kuralim::client
