#pragma once

#include "formats/note/header.h"
#include "printing/contents/note_lists.h"
#include "printing/print_settings.h"

// The texts around the page images. What the settings leave out is empty.

namespace kuralim::printing {

struct SheetHeading {
    /// Only a note's own heading has the two small lines above its title.
    bool hasSmallLines = false;
    Sjis authorLine{};
    Sjis recordLine{};
    Sjis title{};
    Sjis sheetNumber{};
};

/// The lines below an image.
struct PageCaption {
    Sjis first{};
    Sjis second{};
};

/// For a sheet that holds pages of one note only.
SheetHeading NoteHeading(const PrintSettings& settings, const ListedNote& note, const NoteHeader& header, int sheet,
                         int sheetCount);
/// For a sheet that notes share. `sheetCount` is 0 when it is not known.
SheetHeading ItemHeading(const PrintSettings& settings, const Sjis& itemName, int sheet, int sheetCount);
SheetHeading MapHeading(const Sjis& databaseName);

PageCaption CaptionOfPage(const PrintSettings& settings, const ListedNote& note, const NoteHeader& header, int page);

}  // namespace kuralim::printing
