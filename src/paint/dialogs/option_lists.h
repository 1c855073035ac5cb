#pragma once

#include <vector>

#include "formats/desk_settings.h"
#include "paint/paint_settings.h"
#include "paint/text_style.h"

// What the option dialogs offer, from the lists in KRDESKCL.INI.
namespace kuralim::paint {

using Numbers = std::vector<int>;

/// One list in the settings: numbers joined by ",", or records of `recordSize` such numbers joined by ":".
struct ListSetting {
    Sjis DeskSettings::Editer::*list;
    int most = 0;
    int recordSize = 1;
};

/// The records of a list. Text that is no number gives 0; an incomplete record is dropped.
std::vector<Numbers> ReadList(const DeskSettings& settings, const ListSetting& list);

/// A style is written with its numbers in another order than its fields have.
Numbers ToNumbers(const ScaleMarkStyle& style);
ScaleMarkStyle ToScaleMarkStyle(const Numbers& numbers);

/// MemLineCustmList, without the styles that cannot be drawn.
std::vector<Numbers> ReadScaleList(const DeskSettings& settings);

/// Each face of DefImgeFont1, DefImgeFont2 and so on in each of its sizes.
std::vector<TextFont> ReadFontList(const DeskSettings& settings);

}  // namespace kuralim::paint
