#include "page/picture_frame.h"

#include <QPainter>

namespace kuralim::page {

std::optional<QRect> PictureFrame(const DeskSettings::Drawing& drawing, PageUse use, const QRect& place, bool isLink) {
    if (!drawing.imageRect) {
        return std::nullopt;
    }
    switch (use) {
    case PageUse::Reading: return isLink ? std::optional(place.adjusted(-1, -1, 1, 1)) : std::nullopt;
    case PageUse::EditorReading: return place;
    case PageUse::Writing: return std::nullopt;
    }
    return std::nullopt;
}

void DrawPictureFrame(QPainter& painter, const DeskSettings::Drawing& /*drawing*/, const QRect& frame,
                      const QColor& colour) {
    painter.save();
    painter.setPen(colour);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.restore();
}

}  // namespace kuralim::page
