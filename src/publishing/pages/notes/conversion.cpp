#include "publishing/pages/notes/conversion.h"

#include <algorithm>

#include "base/format.h"
#include "page/fonts.h"
#include "publishing/core/html/markup.h"

namespace kuralim::publishing {

int NoteConversion::PixelSize(int level) const {
    return std::max(1, page::PixelsOfPoints(fonts[level].points));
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
