#pragma once

#include "base/bytes.h"

#include <array>
#include <optional>

namespace kuralim::server {

/// The header of a record file.
struct RecordFileHeader {
    static constexpr uint32_t kOffset = 256;
    static constexpr uint32_t kFirstBlock = 1024;
    static constexpr uint32_t kGrowthStep = 4096;
    using Image = std::array<uint8_t, 40>;

    uint16_t flags = 0;         ///< Not 0: records vary in length.
    uint32_t recordLength = 0;  ///< Of every record, or the least when they vary.
    uint32_t growth = kGrowthStep;
    uint32_t firstFree = 0;  ///< Fixed length only.
    uint32_t lastUsed = kFirstBlock - 1;
    uint32_t extent = kFirstBlock - 1;  ///< The last byte reserved.
    uint32_t blocks = 0;
    uint32_t liveRecords = 0;
    uint32_t changes = 0;
    uint32_t longest = 0;

    bool is_variable() const { return flags != 0; }

    Image encode() const;
    /// Nothing when the bytes are not the header of a record file.
    static std::optional<RecordFileHeader> decode(const Image& image);
};

/// What stands in front of each record's data. A record's address is that of its data.
struct BlockPrefix {
    static constexpr uint32_t kSize = 16;
    /// The first two bytes are never written; the first is the record's lock byte.
    static constexpr uint32_t kStoredSize = 14;
    static constexpr uint32_t kFirstAddress = RecordFileHeader::kFirstBlock + kSize;
    using Image = std::array<uint8_t, kStoredSize>;

    bool freed = false;
    uint32_t link = 0;  ///< Live: its own address once written. Freed: the next block of the free list.
    uint16_t capacity = 0;
    uint16_t length = 0;  ///< 0 until the first write, and when freed.

    Image encode() const;
    /// Nothing when the marker or the sizes are wrong.
    static std::optional<BlockPrefix> decode(ByteView image);
};

}  // namespace kuralim::server
