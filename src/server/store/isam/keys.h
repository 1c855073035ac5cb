#pragma once

#include "base/bytes.h"

#include <array>
#include <string>

namespace kuralim::server {

/// How a record field becomes key bytes. Numbers are little-endian in the record.
enum class PartType : uint8_t { Text = 0, Raw = 1, Int16 = 2, Int32 = 3, Double = 4, Raw2 = 5, Raw4 = 6, Raw8 = 7 };

/// The width that a field of this type must have; 0 when any will do.
size_t required_width(PartType type);

struct KeyPart {
    uint16_t offset = 0;
    uint8_t length = 0;
    PartType type = PartType::Text;
    bool descending = false;

    bool operator==(const KeyPart&) const = default;
};

/// One key of a file set, as the parameter file stores it.
struct key_descriptor {
    static constexpr size_t kMaxParts = 16;
    static constexpr size_t kMaxNameLength = 16;
    static constexpr int16_t kDropped = -1;

    std::string name;
    int16_t tree = 0;
    uint16_t duplicates = 0;  ///< 1: several records may share a key.
    uint16_t partCount = 0;   ///< For a repeated field, the number of repetitions.
    uint16_t repeated = 0;    ///< 1: part 0 stands `partCount` times in a row, and each value is a key of the record.
    std::array<KeyPart, kMaxParts> parts{};

    bool is_dropped() const { return tree == kDropped; }
    std::span<const KeyPart> used_parts() const;
    size_t occurrences() const { return repeated != 0 ? partCount : 1; }
    /// The number of leading record bytes that hold the key.
    size_t extent() const;
};

enum class EmptyTest { Off, On };
enum class Bound { Start, End };

// Keys are byte strings that order as their fields do; `std::string` compares them as unsigned bytes, shorter first.

/// The key of one occurrence; empty when the record has none. With the empty test an empty part means no key.
std::string key_build(ByteView image, const key_descriptor& key, size_t occurrence, EmptyTest test);

/// A bound of a range. Texts are filled up so that the two bounds of one text admit every key that begins with it;
/// any other part that encodes to zero bytes is left open.
std::string key_build_bound(ByteView image, const key_descriptor& key, Bound bound);

}  // namespace kuralim::server
