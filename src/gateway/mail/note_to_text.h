#pragma once

#include <vector>

#include "formats/note/reader.h"

namespace kuralim::gateway {

/// A note for somebody without Kuralim.
struct PlainNote {
    struct File {
        Sjis name;  ///< KRPM0302.GIF is the second file of page 3.
        NotePayload content;
    };

    /// Where there are files and several pages, a line with the page's number follows each page.
    std::vector<Sjis> lines;
    std::vector<File> files;
};

PlainNote NoteToText(const Note& note);

}  // namespace kuralim::gateway
