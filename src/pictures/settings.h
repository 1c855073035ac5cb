#pragma once

#include "base/profile.h"
#include "pictures/png.h"

/// The picture settings in section [Editer] of KRDESKCL.INI.
namespace kuralim::pictures {

/// Whether drawings are stored as PNG instead of BMP.
inline bool IsImageCompression(const Profile& settings) {
    return settings.IsOn("Editer", "ImageCompression", true);
}

/// Whether very large pictures are refused.
inline bool IsDdbLimitOn(const Profile& settings) {
    return settings.IsOn("Editer", "DDBLimit", true);
}

/// For EncodeReducedPng.
inline int GetColorCompression(const Profile& settings, int fallback = kCompressToHighColor) {
    return settings.GetInt("Editer", "ColorCompression", fallback);
}

}  // namespace kuralim::pictures
