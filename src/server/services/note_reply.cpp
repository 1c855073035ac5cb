#include "server/services/note_reply.h"

namespace kuralim::server {

bool reply_with_note(session& client, const Path& note, NoteReply form) {
    const Result<File> file = File::Open(client.server.config.networkPath / note);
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
