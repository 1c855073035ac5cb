#include "publishing/pages/notes/conversion.h"

#include "base/format.h"
#include "page/cell_painter.h"
#include "publishing/core/html/markup.h"

namespace kuralim::publishing {

int NoteConversion::PixelSize(int level) const {
    // As the viewer sizes a horizontal page's characters: a font without a size draws at the usual size.
    return page::CellTextStyle(fonts[level], WritingMode::Horizontal, ManuscriptGrid(), drawing, false, false)
        .pixelSize;
}

Sjis NoteConversion::Faces() const {
    return EscapeHtml(fonts[0].face) + ",Osaka－等幅,Ume Gothic,monospace";
}

Sjis PageFileName(int page) {
    return Format("pg%04x.htm", page);
}

Sjis SitePicture(const Sjis& name) {
    return Format("../../../image/%s.gif", name);
}

}  // namespace kuralim::publishing
