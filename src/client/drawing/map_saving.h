#pragma once

#include <span>

#include "base/sjis.h"
#include "pictures/color.h"

namespace kuralim::client {

class MapBackground;
class ServerLink;

struct SaveOutcome {
    /// Whether the server has it.
    bool saved = false;
    /// For the user. A saved picture has one when only the local copy could not be written.
    Sjis message;
};

/// Sends the picture to the server as a PNG of 256 colours, and only then renews the local copy. The `palette`
/// colours that the picture holds keep their exact values, so that labels drawn with them look alike on every PC, and
/// so do the colours it was saved with before, so that saving again and again does not wear a photograph down.
SaveOutcome SaveMapPicture(ServerLink& link, MapBackground& background, std::span<const pictures::Color> palette);

/// Leaves the database without a picture.
SaveOutcome DeleteMapPicture(ServerLink& link, MapBackground& background);

}  // namespace kuralim::client
