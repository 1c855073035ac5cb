#pragma once

#include <QCursor>

#include "paint/tool_id.h"

namespace kuralim::paint {

QCursor CursorOfTool(ToolId tool);
/// For outlining and for figures.
QCursor CrossCursor();
/// Over a floating picture.
QCursor MoveCursor();
/// A square of the eraser's own size that hangs from the hot spot.
QCursor SquareEraserCursor(int size);

}  // namespace kuralim::paint
