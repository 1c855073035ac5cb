#include "server/services/storing.h"

#include "base/beneath.h"
#include "base/files.h"
#include "formats/frame.h"
#include "server/core/session.h"

namespace kuralim::server {

NoteWriter uploaded_note(FileReplacement& upload) {
    return [&upload](const Path& target) { return upload.CommitAs(target); };
}

NoteWriter copied_note(const Path& source) {
    return [source](const Path& target) { return Exists(source) ? CopyFile(source, target) : Status(); };
}

NoteWriter copied_shared_note(const Path& root, const Path& source) {
    return [root, source](const Path& target) {
        const Result<File> note = OpenBeneath(root, source);
        if (!note) {
            return note.Error().IsNotFound() ? Status() : note.Error();
        }
        return CopyFile(*note, target);
    };
}

Result<Sjis> build_stored_record(Server& server, TaggedRecord record) {
    constexpr std::size_t kLimit = kMaxFramePayload - 160;
    for (int recipient = 9; recipient >= 2 && !record.Build(kLimit); --recipient) {
        record.Remove(Format("TOX%d", recipient));
    }
    if (std::optional<Sjis> text = server.build_record(record, kLimit)) {
        return std::move(*text);
    }
    return Status::Error(EMSGSIZE);
}

Result<Sjis> store_note(Server& server, const TaggedRecord& record, const NoteWriter& note, const Path& target) {
    Result<Sjis> text = build_stored_record(server, record);
    const Status stored = text ? note(target) : text.Error();
    return stored ? text : stored;
}

void drop_claimed_author(TaggedRecord& record) {
    record.Remove({"FRMI", "FRMB", "FRMN", "TCHR"});
}

}  // namespace kuralim::server
