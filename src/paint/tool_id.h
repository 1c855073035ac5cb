#pragma once

namespace kuralim::paint {

/// The tools in the order of their palette.
enum class ToolId {
    Pencil,
    Eraser,
    Selection,
    Line,
    Rectangle,
    FilledRectangle,
    Circle,
    FilledCircle,
    Ellipse,
    FilledEllipse,
    FloodFill,
    Stamp,
    Spray,
    Arrow,
    Text,
    NumberLine,
    GraphPaper,
};

inline constexpr int kToolCount = static_cast<int>(ToolId::GraphPaper) + 1;

/// Whether the tool fills, with a colour or a gradation.
constexpr bool Fills(ToolId tool) {
    return tool == ToolId::FilledRectangle || tool == ToolId::FilledCircle || tool == ToolId::FilledEllipse ||
           tool == ToolId::FloodFill;
}

enum class SelectionShape { Rectangle, FreeOutline, Ellipse };

/// Where a palette stands beside the view, in the order of the menus.
enum class Corner { UpperRight, LowerRight, UpperLeft, LowerLeft };

}  // namespace kuralim::paint
