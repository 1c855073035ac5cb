#pragma once

#include "base/profile.h"

class QWidget;

// Parts of message boxes that the editor and the client's drawing board have in common.
namespace kuralim::desktop {

class MascotBox;

/// Adds small print on what dragging is.
void ExplainDragging(MascotBox& box);
/// Says that the selection tool has to be chosen first.
void PointAtSelectionTool(MascotBox& box);

/// What was last noted for the administrator in SRT1000.TMP.
Sjis LastFileError(const Profile& handOverFile);
/// The box that Ctrl and "はい" bring out.
void ShowAdminDetail(QWidget* parent, const Sjis& detail);

}  // namespace kuralim::desktop
