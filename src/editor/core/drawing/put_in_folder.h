#pragma once

#include "choosers/folder_host.h"

namespace kuralim::editor {

class CKrwriteApp;

/// The file that the folder commands copy in draw mode: a new picture in TEMP of the selected part. Without a selection
/// the user chooses between such a picture of the whole page, text included, and the page's own music file.
/// An empty path when the user gave up.
Result<Path> PutInFolder(CKrwriteApp& app, choosers::FolderKind target);

}  // namespace kuralim::editor
