#pragma once

#include <optional>
#include <vector>

#include "pictures/picture.h"

namespace kuralim::viewer {

/// Begins to decode the drawing of the first page of the note that the command line names, and then the page's still
/// pictures, while the window system starts. Does nothing when the viewer is to start on another page.
void BeginDecodingStartDrawing(int argc, char** argv);

/// The drawing decoded from the same bytes by BeginDecodingStartDrawing, once; waits for it if need be. Nothing when
/// none was begun or it came from other bytes, say because the note has been replaced meanwhile.
std::optional<pictures::LoadedPicture> TakeStartDrawing(ByteView file);

/// Pictures decoded ahead of the page that shows them.
class EarlyPictures {
public:
    struct Decoded {
        Bytes file;
        pictures::Picture picture;
    };

    EarlyPictures() = default;
    explicit EarlyPictures(std::vector<Decoded> decoded) : m_decoded(std::move(decoded)) {}

    /// One decoded from the same bytes, which is then let go of. Only pictures within the viewing size limit were
    /// decoded, and only those that decoded well are here, so any limit gives the same picture.
    std::optional<pictures::Picture> Take(ByteView file);

private:
    std::vector<Decoded> m_decoded;
};

/// The first page's still pictures, once, from BeginDecodingStartDrawing; waits for them if need be.
EarlyPictures TakeStartPictures();

}  // namespace kuralim::viewer
