#pragma once

#include "editor/core/store/object_files.h"

// Putting files into the page at the caret. Every refusal has been shown when these return.
namespace kuralim::editor {

class CKrwriteApp;

enum class InsertAs {
    ItsKind,      ///< By the file's extension; a text file becomes text.
    Button,       ///< Pictures and text files become object buttons.
    VideoInPage,  ///< A video is played inside the page.
};

bool InsertFile(CKrwriteApp& app, const Path& file, InsertAs as = InsertAs::ItsKind, std::uint8_t videoOptions = 0);
bool InsertTextFile(CKrwriteApp& app, const Path& file);

/// Whether an object has been added to the page's files.
bool CheckAdded(CKrwriteApp& app, const ObjectFiles::Added& added);
/// Inserts the cell of such an object.
bool InsertObject(CKrwriteApp& app, const ObjectFiles::Added& added);

/// Whether the page takes another object of that kind.
bool RequireRoomFor(CKrwriteApp& app, CellKind kind);

bool SetBackgroundMusic(CKrwriteApp& app, const Path& file, std::uint8_t repeat);

}  // namespace kuralim::editor
