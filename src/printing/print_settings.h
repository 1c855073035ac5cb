#pragma once

#include "desktop/devices/print_controls.h"

namespace kuralim::printing {

/// What the teacher chose for one run. The paper, its orientation and the copies are set in the printer.
struct PrintSettings {
    /// Every sheet then belongs to one note and has that note's heading; otherwise it has the item's name.
    bool StartsSheetPerNote() const { return allPages && !continuous; }
    int PagesPerSheet() const { return desktop::PagesPerSheet(layout); }

    desktop::SheetLayout layout = desktop::SheetLayout::OneLandscape;
    /// False on paper that is too small for margins, frames and captions.
    bool paperLargeEnough = true;
    /// Otherwise only the first page of each note.
    bool allPages = true;
    /// All pages of all notes follow each other.
    bool continuous = false;
    bool parentsOnly = false;
    bool printBackground = false;
    /// The databases' maps in place of any notes.
    bool printMap = false;
    bool showTitle = true;
    bool showName = false;
    bool showNumberKindKeywords = false;
    bool showPageNumber = true;
    bool showDate = false;
};

}  // namespace kuralim::printing
