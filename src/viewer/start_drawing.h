#pragma once

#include <optional>

#include "imaging/pictures/picture.h"

namespace kuralim::viewer {

/// Begins to decode the drawing of the first page of the note that the command line names, while the window system
/// starts. Does nothing when the viewer is to start on another page.
void BeginDecodingStartDrawing(int argc, char** argv);

/// The drawing decoded from the same bytes by BeginDecodingStartDrawing, once; waits for it if need be. Nothing when
/// none was begun or it came from other bytes, say because the note has been replaced meanwhile.
std::optional<pictures::LoadedPicture> TakeStartDrawing(ByteView file);

}  // namespace kuralim::viewer
