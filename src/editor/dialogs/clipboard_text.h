#pragma once

#include <functional>

#include "base/path.h"
#include "choosers/clipboard_viewer.h"

namespace kuralim::editor {

/// Lets the clipboard viewer draw the editor's styled text, or else plain text. `findPicture` gives the file of a
/// copied picture by its clip number, or an empty path.
choosers::CClipboardViewDlg::TextPainter MakeClipboardTextPainter(std::function<Path(int clipNumber)> findPicture);

}  // namespace kuralim::editor
