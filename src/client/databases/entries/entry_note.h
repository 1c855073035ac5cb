#pragma once

#include <optional>

#include "client/shell/link/server_link.h"
#include "formats/desk_settings.h"

namespace kuralim::client {

/// Where an entry's note lies in the shared folder. Nothing when its record names no file below that folder.
std::optional<Path> NotePathOf(const DeskSettings& settings, const CTagRecord& entry);

/// The title in the note itself; that of the record when the note cannot be read.
Sjis ReadNoteTitle(const DeskSettings& settings, const CTagRecord& entry);

}  // namespace kuralim::client
