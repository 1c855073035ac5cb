#pragma once

#include <cstdint>

namespace kuralim {

struct NoteColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    /// The colour as the number 0x00BBGGRR.
    constexpr std::uint32_t Bgr() const { return std::uint32_t{blue} << 16 | std::uint32_t{green} << 8 | red; }

    /// Ignores the top byte.
    static constexpr NoteColour FromBgr(std::uint32_t bgr) {
        return {static_cast<std::uint8_t>(bgr), static_cast<std::uint8_t>(bgr >> 8),
                static_cast<std::uint8_t>(bgr >> 16)};
    }

    bool operator==(const NoteColour&) const = default;
};

inline constexpr int kStandardColourCount = 16;
inline constexpr int kStandardBlack = 0;
inline constexpr int kStandardBlue = 12;
inline constexpr int kStandardWhite = 15;

/// One of the sixteen colours that text can have. An index outside the table is white.
NoteColour StandardColour(int index);

/// The index of an equal standard colour, else of the interval of the table that the colour falls into.
int MatchStandardColour(NoteColour colour);

}  // namespace kuralim
