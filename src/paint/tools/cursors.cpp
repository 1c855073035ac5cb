#include "paint/tools/cursors.h"

#include "desktop/look.h"

namespace kuralim::paint {
namespace {

constexpr QSize kCursorSize(32, 32);
constexpr QPoint kMiddle(16, 16);
/// The pencil's tip, and the small cross that the other tools' cursors have there.
constexpr QPoint kLowerLeft(5, 26);

QCursor CursorOf(const QString& name, QPoint hotSpot) {
    return QCursor(desktop::PicturePixmap("paint/cursors/" + name, kCursorSize), hotSpot.x(), hotSpot.y());
}

}  // namespace

QCursor CursorOfTool(ToolId tool) {
    switch (tool) {
    case ToolId::Pencil: return CursorOf("pencil", kLowerLeft);
    case ToolId::Eraser: return CursorOf("eraser", kLowerLeft);
    case ToolId::FloodFill: return CursorOf("fill", kLowerLeft);
    case ToolId::Stamp: return CursorOf("stamp", kLowerLeft);
    case ToolId::Spray: return CursorOf("spray", kLowerLeft);
    case ToolId::Text: return CursorOf("text", kLowerLeft);
    case ToolId::GraphPaper: return CursorOf("graph_paper", kLowerLeft);
    default: return CrossCursor();
    }
}

QCursor CrossCursor() {
    return CursorOf("cross", kMiddle);
}

QCursor MoveCursor() {
    return CursorOf("move", kMiddle);
}

QCursor SquareEraserCursor(int size) {
    return CursorOf("square_" + QString::number(size), {1, 1});
}

}  // namespace kuralim::paint
