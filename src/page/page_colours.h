#pragma once

#include <QColor>

#include "formats/note/note.h"

namespace kuralim::page {

inline QColor ToQColor(NoteColour colour) {
    return {colour.red, colour.green, colour.blue};
}

/// The table through which old notes are shown and printed. Its order is not that of the standard colours: 9 is blue.
struct CNoteColors {
    /// White from 15 on.
    static NoteColour FromIndex(int index);
};

PageColours ColoursOfPage(const NotePage& page);

}  // namespace kuralim::page
