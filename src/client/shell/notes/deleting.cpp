#include "client/shell/notes/deleting.h"

#include "base/files.h"
#include "client/shell/link/note_events.h"

namespace kuralim::client {

bool DeleteNote(const Path& note, ServerLink* link) {
    const std::optional<NoteFacts> facts = ReadNoteFacts(note);
    if (!RemoveFile(note)) {
        return false;
    }
    if (link != nullptr) {
        ReportNoteEvent(*link, NoteEvent::Deleted, facts);
    }
    return true;
}

bool DeleteFolder(const Path& folder, ServerLink* link) {
    if (const std::optional<FileInfo> info = Inspect(folder); info && info->isLink) {
        return RemoveFile(folder).Ok();
    }
    for (const FileInfo& entry : ListFolder(folder).ValueOr({})) {
        // A sub-folder that cannot be emptied fails this folder too, but its neighbours still go.
        if (entry.isFolder) {
            DeleteFolder(entry.path, link);
        } else if (!DeleteNote(entry.path, link)) {
            return false;
        }
    }
    // What listings leave out goes too, such as the half-written file of a program that crashed.
    return RemoveTree(folder).Ok();
}

}  // namespace kuralim::client
