#pragma once

#include "paint/paint_host.h"

// Each group binds its commands to the session's tool bars and menus.
namespace kuralim::editor {

class CKrwriteApp;

/// All of the groups below.
void BindCommands(CKrwriteApp& app);

/// The modes, undo, the title, the end and the shortcuts.
void BindNoteCommands(CKrwriteApp& app);
/// Sizes, styles and colours of the text.
void BindTextCommands(CKrwriteApp& app);
/// Turning pages, and the settings of a page.
void BindPageCommands(CKrwriteApp& app);
/// Adding, moving, discarding and choosing pages.
void BindArrangeCommands(CKrwriteApp& app);
/// Jump buttons, and what the pointer does over links and buttons.
void BindLinkCommands(CKrwriteApp& app);
/// My folder and everyone's folder.
void BindFolderCommands(CKrwriteApp& app);
/// The background, and the files that go into the text.
void BindMediaCommands(CKrwriteApp& app);
void BindClipboardCommands(CKrwriteApp& app);
/// The options and palettes of the paint tools.
void BindDrawCommands(CKrwriteApp& app);

/// The picture chooser of the stamp tool.
paint::PictureChoice ChooseStamp(CKrwriteApp& app);

/// For a command that works on the selection: shows how to make one when there is none.
bool RequireSelection(CKrwriteApp& app);

}  // namespace kuralim::editor
