#include "formats/map_label.h"

#include <algorithm>

namespace kuralim {
namespace {

constexpr int kMostLabelChars = 255;

Sjis OrUnknown(const Sjis& text) {
    return text.empty() ? Sjis("？") : text;
}

Sjis NamePart(const Sjis& name, const MapSettings& settings) {
    const Sjis separator = name.Contains(" ") ? Sjis(" ") : Sjis("　");
    if (!name.Contains(separator)) {
        return OrUnknown(name);
    }
    return (settings.showSurname ? name.Before(separator) : Sjis()) +
           (settings.showGivenName ? name.After(separator) : Sjis());
}

}  // namespace

int LabelChars(const MapSettings& settings) {
    return std::clamp(settings.labelChars, 0, kMostLabelChars);
}

Sjis MakeLabelText(const TaggedRecord& entry, const MapSettings& settings) {
    const bool named = settings.showSurname || settings.showGivenName;
    Sjis text = named ? NamePart(entry.Get("FRMN"), settings) : Sjis();
    if (settings.showTitle) {
        text += (named ? Sjis(":") : Sjis()) + OrUnknown(entry.Get("TITL"));
    }
    return text.Left(2 * LabelChars(settings));
}

}  // namespace kuralim
