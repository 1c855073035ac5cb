#pragma once

#include <vector>

#include "formats/database_files.h"
#include "kit/note_builder.h"
#include "kit/school.h"

// Fills a school without a server, for the programs that read its folders directly.

namespace kuralim::kit {

/// Adds posts to board 1. Post n has the message id "m<n>"; `tags` go into each record.
void AddPosts(const School& school, const NoteBuilder& note, const TaggedRecord& tags = {}, int count = 1);

struct EntryWithNote {
    EntryNumber number;
    NoteBuilder note;
    /// Besides FILE, TITL and FRMN.
    TaggedRecord tags{};
};

/// Adds a database that holds the entries in this order. It has no index, so no server can open it.
DatabaseInfo AddDatabase(const School& school, const Sjis& name, const std::vector<EntryWithNote>& entries = {});

}  // namespace kuralim::kit
