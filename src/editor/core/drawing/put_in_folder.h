#pragma once

#include "choosers/put_dialogs.h"

namespace kuralim::editor {

class CKrwriteApp;

/// Lets the user choose between the page's own music file and a new picture in TEMP of the page, text included, cut to
/// `size`. An empty path when the user gave up.
Result<Path> ChoosePageItem(CKrwriteApp& app, const choosers::PutOffer& offer, QSize size);

/// The file that the folder commands copy in draw mode: a new picture in TEMP of the selected part. Without a
/// selection, see `ChoosePageItem`.
Result<Path> PutInFolder(CKrwriteApp& app, choosers::FolderKind target);

}  // namespace kuralim::editor
