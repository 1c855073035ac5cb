#include "page/page_colours.h"

#include <array>

namespace kuralim::page {

NoteColour CNoteColors::FromIndex(int index) {
    static constexpr auto kColours = std::to_array<NoteColour>({
        {0, 0, 0},
        {0, 0, 160},
        {160, 0, 0},
        {160, 0, 160},
        {0, 160, 0},
        {0, 160, 160},
        {160, 160, 0},
        {160, 160, 160},
        {112, 112, 112},
        {0, 0, 255},
        {255, 0, 0},
        {255, 0, 255},
        {0, 255, 0},
        {0, 255, 255},
        {255, 255, 0},
    });
    return index >= 0 && index < std::ssize(kColours) ? kColours[index] : StandardColour(kStandardWhite);
}

PageColours ColoursOfPage(const NotePage& page) {
    if (!page.background) {
        return {};
    }
    if (const auto& old = page.background->indexes) {
        return {CNoteColors::FromIndex(old->paper), CNoteColors::FromIndex(old->text),
                CNoteColors::FromIndex(old->link)};
    }
    return page.background->colours;
}

}  // namespace kuralim::page
