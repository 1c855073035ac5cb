#pragma once

#include "formats/client_files.h"

namespace kuralim::client {

/// The mode that a double click on the caption leads to; the same one on a screen too small for any other.
SizeMode NextSizeMode(SizeMode mode, int screenWidth);

/// The mode to start in when the settings ask for `wanted`. A correction is written back to KRDESKCL.INI.
SizeMode ClampSizeMode(SizeMode wanted, int screenWidth);

}  // namespace kuralim::client
