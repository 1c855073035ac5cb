#include "server/services/note_reply.h"

#include "base/beneath.h"

namespace kuralim::server {

bool reply_with_note(session& client, const Path& note, NoteReply form) {
    const Path& root = client.server.config.networkPath;
    const Result<File> file = OpenBeneath(root, root / note);
    if (!file) {
        return false;
    }
    client.send_ok();
    if (form == NoteReply::Contents) {
        client.send_contents(*file);
    } else {
        client.writedata(note.Text());
    }
    return true;
}

}  // namespace kuralim::server
