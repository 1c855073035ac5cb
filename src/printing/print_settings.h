#pragma once

#include "devices/sheet_settings.h"

namespace kuralim::printing {

/// What the teacher chose for one run.
struct PrintSettings {
    /// Every sheet then belongs to one note and has that note's heading; otherwise it has the item's name.
    bool StartsSheetPerNote() const { return allPages && !continuous; }
    int PagesPerSheet() const { return sheet.PagesPerSheet(); }

    desktop::SheetSettings sheet{};
    /// Otherwise only the first page of each note.
    bool allPages = true;
    /// All pages of all notes follow each other.
    bool continuous = false;
    bool parentsOnly = false;
    /// The databases' maps in place of any notes.
    bool printMap = false;
    bool showNumberKindKeywords = false;
};

}  // namespace kuralim::printing
