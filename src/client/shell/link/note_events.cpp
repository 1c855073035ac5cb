#include "client/shell/link/note_events.h"

#include "base/files.h"
#include "formats/note/reader.h"

namespace kuralim::client {
namespace {

CommandCode CommandOf(NoteEvent event) {
    switch (event) {
    case NoteEvent::Created: return CommandCode::NoteCreate;
    case NoteEvent::Updated: return CommandCode::NoteUpdate;
    case NoteEvent::Deleted: return CommandCode::NoteDelete;
    }
    return CommandCode::NoteUpdate;
}

}  // namespace

std::optional<NoteFacts> ReadNoteFacts(const Path& note) {
    const auto header = ReadNoteHeader(note);
    const auto file = Inspect(note);
    if (!header || !file) {
        return std::nullopt;
    }
    return NoteFacts{header->Title(), note.Name(), file->size};
}

void ReportNoteEvent(ServerLink& link, NoteEvent event, const std::optional<NoteFacts>& facts) {
    if (facts) {
        const Sjis size = Sjis::Number(static_cast<std::int64_t>(facts->size));
        link.NetCommand(CommandLine(
            CommandOf(event),
            RecordOf(TagEntry("TITL", facts->title) + TagEntry("FILE", facts->fileName) + TagEntry("SIZE", size))));
    }
}

}  // namespace kuralim::client
