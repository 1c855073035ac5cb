#pragma once

#include <cstdint>
#include <vector>

#include "base/sjis.h"

namespace kuralim::server {

/// Who belongs to a board or a database: ranges of class-numbers and user IDs, such as "B30215-B30220, U000123".
class range_list {
public:
    /// How the class-number offset takes part in a test.
    enum class Mode {
        Reduced = 0,             ///< the class-number less the offset
        PlainWithOffset = 1,     ///< the class-number as it is; false without an offset
        PlainWithoutOffset = 2,  ///< the class-number as it is; false with an offset above 0
        ReducedWithOffset = 3,   ///< the class-number less the offset; false without an offset
    };

    /// Adds the ranges of the text up to its first fault. A class-number range also adds its class and its grade.
    void parse(const Sjis& text);

    bool contains(uint32_t classNumber, uint32_t userId, Mode mode = Mode::Reduced) const;

    void clear() { m_ranges.clear(); }

    /// How far the class-numbers of the members have moved since the ranges were written: 10000 a school year.
    void set_offset(int32_t offset) { m_offset = offset; }

private:
    enum class Kind { ClassNumber, UserId };

    struct Range {
        Kind kind;
        uint32_t low;
        uint32_t high;
    };

    bool holds(Kind kind, uint32_t value) const;

    std::vector<Range> m_ranges;
    int32_t m_offset = 0;
};

}  // namespace kuralim::server
