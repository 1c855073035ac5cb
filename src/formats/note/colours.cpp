#include "formats/note/colours.h"

#include <algorithm>
#include <array>

namespace kuralim {
namespace {

constexpr std::array<NoteColour, kStandardColourCount> kStandardColours{{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {128, 128, 128},
    {192, 192, 192},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

}  // namespace

NoteColour StandardColour(int index) {
    return kStandardColours[index >= 0 && index < kStandardColourCount ? index : kStandardWhite];
}

int MatchStandardColour(NoteColour colour) {
    const auto equal = std::find(kStandardColours.begin(), kStandardColours.end(), colour);
    if (equal != kStandardColours.end()) {
        return static_cast<int>(equal - kStandardColours.begin());
    }
    for (int index = 0; index < kStandardWhite; ++index) {
        if (kStandardColours[index].Bgr() < colour.Bgr() && colour.Bgr() < kStandardColours[index + 1].Bgr()) {
            return index;
        }
    }
    return kStandardWhite;
}

}  // namespace kuralim
