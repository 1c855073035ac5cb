#pragma once

#include <QRect>

#include "formats/note/note.h"

class QPainter;

namespace kuralim::page {

/// The pictures that stand for files in a page.
enum class ObjectMark {
    Sound,
    Movie,
    Other,
    Player,  ///< A video inside the page that is not being shown.
};

ObjectMark MarkOfObject(const NoteObject& object);

/// Fills the square `area`, sharp at any size.
void DrawObjectMark(QPainter& painter, ObjectMark mark, const QRect& area);

}  // namespace kuralim::page
