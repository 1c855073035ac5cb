#pragma once

#include <functional>

#include "base/file.h"
#include "server/core/server.h"

// What mailboxes, boards and the spool have in common when they take in a record with its note.

namespace kuralim::server {

/// Puts a note under the name that it has just been given. Notes go in before the entries that point to them.
using NoteWriter = std::function<Status(const Path& target)>;

NoteWriter uploaded_note(FileReplacement& upload);
/// A missing source is no failure: mail may come without a note.
NoteWriter copied_note(const Path& source);
/// A note of the shared folder `root`, which others may have replaced by a link: it is read as OpenBeneath reads, and
/// one that is refused is not copied.
NoteWriter copied_shared_note(const Path& root, const Path& source);

/// The text of a new mail or post. It leaves room in a frame for the tags that reading and listing add, and gives up
/// the last of several recipients rather than the whole. Fails with EMSGSIZE.
Result<Sjis> build_stored_record(Server& server, TaggedRecord record);

/// Builds a new entry's record and stores its note, for use inside the change of the file that numbers the entry.
Result<Sjis> store_note(Server& server, const TaggedRecord& record, const NoteWriter& note, const Path& target);

/// Removes what a client may not decide about the author of a mail or a post.
void drop_claimed_author(TaggedRecord& record);

}  // namespace kuralim::server
