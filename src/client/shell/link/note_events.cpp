#include "client/shell/link/note_events.h"

#include "base/files.h"
#include "formats/note/reader.h"

namespace kuralim::client {
namespace {

Sjis CommandOf(NoteEvent event) {
    switch (event) {
    case NoteEvent::Created: return "680 note_create ";
    case NoteEvent::Updated: return "681 note_update ";
    case NoteEvent::Deleted: return "682 note_delete ";
    }
    return {};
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
        link.NetCommand(CommandOf(event) + RecordOf(TagEntry("TITL", facts->title) + TagEntry("FILE", facts->fileName) +
                                                    TagEntry("SIZE", size)));
    }
}

}  // namespace kuralim::client
