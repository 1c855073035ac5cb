#pragma once

#include <QColor>
#include <QRect>
#include <optional>

#include "formats/desk_settings.h"

class QPainter;

// The frame that ImageRect puts around pictures, for every program that draws a page.

namespace kuralim::page {

/// Who shows the page. A program that reads notes frames a picture that is a link, just outside it; the editor frames
/// every picture on its own edge while its page is read, and none while it is written.
enum class PageUse { Reading, EditorReading, Writing };

/// The rectangle, in page pixels, whose edge the frame of a picture at `place` covers; nothing when it has none.
std::optional<QRect> PictureFrame(const DeskSettings::Drawing& drawing, PageUse use, const QRect& place, bool isLink);

/// Draws the frame that PictureFrame gave, once scaled to the painter's pixels. It takes `drawing` whole, so that a
/// setting of how frames look is followed here alone.
void DrawPictureFrame(QPainter& painter, const DeskSettings::Drawing& drawing, const QRect& frame,
                      const QColor& colour);

}  // namespace kuralim::page
