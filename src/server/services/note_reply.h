#pragma once

#include "server/core/session.h"

namespace kuralim::server {

/// Whether fetching a note counts as reading it.
enum class Reading { Marked, Unmarked };

/// A client on the school's network reads the note from the shared folder; others have it sent.
enum class NoteReply { Contents, Path };

/// "030 OK", then the note's bytes and "+++", or just its path. `note` is relative to NetworkPath. False, with
/// nothing sent, when the note cannot be opened or is not a plain file of its own (OpenBeneath).
bool reply_with_note(session& client, const Path& note, NoteReply form);

}  // namespace kuralim::server
