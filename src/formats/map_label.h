#pragma once

#include "formats/map_settings.h"

// What an entry's card on the information map says, on the screen and on paper.

namespace kuralim {

/// How many full-width characters a label may have, whatever the stored settings say.
int LabelChars(const MapSettings& settings);

/// The parts of the author's name and the title that the settings ask for, cut between characters.
Sjis MakeLabelText(const TaggedRecord& entry, const MapSettings& settings);

}  // namespace kuralim
