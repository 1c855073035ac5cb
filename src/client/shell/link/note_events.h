#pragma once

#include <cstdint>
#include <optional>

#include "base/path.h"
#include "client/shell/link/server_link.h"

// What the server is told about the user's own notes, for its event log.
namespace kuralim::client {

enum class NoteEvent { Created, Updated, Deleted };

struct NoteFacts {
    Sjis title;
    Sjis fileName;
    std::uint64_t size = 0;
};

/// Nothing for a file that is no note. Read them before deleting one.
std::optional<NoteFacts> ReadNoteFacts(const Path& note);

/// Does nothing without facts or without a connection.
void ReportNoteEvent(ServerLink& link, NoteEvent event, const std::optional<NoteFacts>& facts);

}  // namespace kuralim::client
