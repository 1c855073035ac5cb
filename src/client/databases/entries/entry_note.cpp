#include "client/databases/entries/entry_note.h"

#include "client/shell/helpers/note_files.h"
#include "formats/japanese_text.h"
#include "formats/note/reader.h"

namespace kuralim::client {

std::optional<Path> NotePathOf(const DeskSettings& settings, const CTagRecord& entry) {
    const Sjis& file = entry.Get("FILE");
    return !file.empty() && IsSafeRelativePath(file) ? std::optional(settings.config.networkPath / file) : std::nullopt;
}

Sjis ReadNoteTitle(const DeskSettings& settings, const CTagRecord& entry) {
    Sjis title = entry.Get("TITL");
    if (const auto note = NotePathOf(settings, entry)) {
        if (const auto header = ReadNoteHeader(*note)) {
            title = header->Title();
        }
    }
    return TrimBlanks(title.Left(kMaxTitleBytes));
}

}  // namespace kuralim::client
