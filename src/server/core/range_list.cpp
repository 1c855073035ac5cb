#include "server/core/range_list.h"

#include <algorithm>
#include <cctype>

#include "formats/field_scanner.h"

namespace kuralim::server {
namespace {

void skip_blanks(std::string_view& text) {
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
}

/// Steps over the next character, and the blanks around it, when it is the wanted one in either case.
bool take(std::string_view& text, char wanted) {
    skip_blanks(text);
    if (text.empty() || std::toupper(static_cast<unsigned char>(text.front())) != wanted) {
        return false;
    }
    text.remove_prefix(1);
    return true;
}

}  // namespace

void range_list::parse(const Sjis& text) {
    std::string_view rest = text.Raw();
    while (true) {
        const bool ofClassNumbers = take(rest, 'B');
        if (!ofClassNumbers && !take(rest, 'U')) {
            return;
        }
        const uint32_t low = TakeDigits(rest);
        uint32_t high = low;
        if (take(rest, '-')) {
            if (!take(rest, ofClassNumbers ? 'B' : 'U')) {
                return;
            }
            high = TakeDigits(rest);
        }
        if (high < low) {
            return;
        }
        m_ranges.push_back({ofClassNumbers ? Kind::ClassNumber : Kind::UserId, low, high});
        if (ofClassNumbers) {
            for (const uint32_t group : {low - low % 100, low - low % 10000}) {
                if (!holds(Kind::ClassNumber, group)) {
                    m_ranges.push_back({Kind::ClassNumber, group, group});
                }
            }
        }
        take(rest, ',');
    }
}

bool range_list::contains(uint32_t classNumber, uint32_t userId, Mode mode) const {
    const bool needsOffset = mode == Mode::PlainWithOffset || mode == Mode::ReducedWithOffset;
    if ((needsOffset && m_offset == 0) || (mode == Mode::PlainWithoutOffset && m_offset > 0)) {
        return false;
    }
    if (mode == Mode::Reduced || mode == Mode::ReducedWithOffset) {
        classNumber -= static_cast<uint32_t>(m_offset);
    }
    return holds(Kind::ClassNumber, classNumber) || holds(Kind::UserId, userId);
}

bool range_list::holds(Kind kind, uint32_t value) const {
    return std::any_of(m_ranges.begin(), m_ranges.end(), [&](const Range& range) {
        return range.kind == kind && range.low <= value && value <= range.high;
    });
}

}  // namespace kuralim::server
