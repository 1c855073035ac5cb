#include "formats/wording.h"

#include <cstdint>

namespace kuralim {

WordingLevel ChooseWordingLevel(int school, const Sjis& classId) {
    constexpr std::uint8_t kUngraded = 0;
    constexpr std::uint8_t kElementarySchool = 1;
    switch (static_cast<std::uint8_t>(school)) {
    case kUngraded: return WordingLevel::Elementary;
    case kElementarySchool:
        return classId.StartsWith("1") || classId.StartsWith("2") ? WordingLevel::Hiragana : WordingLevel::Elementary;
    default: return WordingLevel::Adult;
    }
}

}  // namespace kuralim
