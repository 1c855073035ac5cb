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

    /// Where there are several pages, a form feed and a line with the page's number follow each page.
    std::vector<Sjis> lines;
    std::vector<File> files;
};

PlainNote NoteToText(const Note& note);

}  // namespace kuralim::gateway
