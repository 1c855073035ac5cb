#pragma once

#include <cstdint>
#include <optional>

#include "base/path.h"
#include "formats/tagged_record.h"

namespace kuralim {

/// The code of "no colour"; codes 0 to 15 are the colours of the map palette.
constexpr int kMapTransparent = 16;

/// 0xRRGGBB, or nothing for any code outside the palette.
std::optional<std::uint32_t> MapColour(int code);

/// How the cards of a database's information map look: the record in MAP.TAG.
struct MapSettings {
    bool showGivenName = false;
    bool showSurname = false;
    bool showTitle = true;
    bool showBookmarkMarks = true;
    int labelChars = 8;
    bool largeText = false;  ///< 16 points in place of 8.
    int cardTextColour = 0;
    int cardFillColour = 15;
    int listTextColour = 0;
    int listFillColour = 15;

    /// Takes over what the record holds; absent and empty tags change nothing. Unknown colours become transparent.
    void Apply(const TaggedRecord& record);
    /// The record in the order in which it is stored. It holds no blank, for the server keeps only one word.
    Sjis Text() const;

    friend bool operator==(const MapSettings&, const MapSettings&) = default;
};

/// The settings of the database whose folder below the data root is given; the defaults when MAP.TAG is missing or
/// damaged.
MapSettings ReadMapSettings(const Path& folder);

}  // namespace kuralim
