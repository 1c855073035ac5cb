#pragma once

#include <optional>

#include "editor/dialogs/sound_chooser.h"

// Outside programs with which pupils make an object from a blank sample, or work on the page's drawing.
namespace kuralim::editor {

class CKrwriteApp;

/// Gives each tool that the school has configured its item in the multimedia menu.
void LoadObjectTools(CKrwriteApp& app);

/// The tool button of the sound chooser; see `CSoundChooserDlg::ToolRunner`. A sample left unchanged is not taken.
std::optional<Path> RunChooserTool(CKrwriteApp& app, const ObjectTool& tool);

/// With the setting BakGrEditer, lets a tool edit the stored drawing of the page, and shows the result. False when the
/// school does not want that, or has no tool.
bool PlaceEditedPicture(CKrwriteApp& app);

}  // namespace kuralim::editor
