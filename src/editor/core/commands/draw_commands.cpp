#include "editor/core/commands/commands.h"
#include "editor/core/krwrite_app.h"

namespace kuralim::editor {
namespace {

using enum Command;
using paint::Corner;
using paint::CPaintCanvas;

constexpr std::pair<Command, void (CPaintCanvas::*)()> kToolCommands[] = {
    {ColourPalette, &CPaintCanvas::ToggleColorPalette}, {LineWidth, &CPaintCanvas::ChooseLineWidth},
    {EraserSize, &CPaintCanvas::ChooseEraserSize},      {Arrow, &CPaintCanvas::ChooseArrow},
    {ScaleLine, &CPaintCanvas::ChooseScaleLine},        {Spray, &CPaintCanvas::ChooseSpray},
};

struct CornerCommands {
    Corner corner;
    Command toolPalette;
    Command colourPalette;
};

constexpr CornerCommands kCorners[] = {
    {Corner::UpperRight, ToolPaletteUpperRight, ColourPaletteUpperRight},
    {Corner::LowerRight, ToolPaletteLowerRight, ColourPaletteLowerRight},
    {Corner::UpperLeft, ToolPaletteUpperLeft, ColourPaletteUpperLeft},
    {Corner::LowerLeft, ToolPaletteLowerLeft, ColourPaletteLowerLeft},
};

}  // namespace

void BindDrawCommands(CKrwriteApp& app) {
    CPaintCanvas& tools = app.Tools();
    for (const auto& entry : kToolCommands) {
        app.Commands().Bind(entry.first, [&tools, run = entry.second] { (tools.*run)(); });
    }
    for (const CornerCommands& entry : kCorners) {
        app.Commands().Bind(entry.toolPalette, [&tools, &entry] { tools.MoveToolPalette(entry.corner); });
        app.Commands().Bind(entry.colourPalette, [&tools, &entry] { tools.MoveColorPalette(entry.corner); });
    }
}

}  // namespace kuralim::editor
