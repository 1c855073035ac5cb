#pragma once

#include <array>
#include <optional>

#include "base/bytes.h"

/// The layout of DB2.PG, the file that holds a database's tagged records. See docs/record-store.md.
namespace kuralim::disk_pages {

constexpr std::size_t kPageSize = 4096;
/// A directory page and the data pages that it describes.
constexpr std::size_t kPagesPerDirectory = 1024;
constexpr std::size_t kMaxDirectories = 64;

// A directory entry: the free bytes of a data page, a reserved byte, its number of records.
constexpr std::size_t kEntrySize = 4;
constexpr std::size_t kEntryCountAt = 3;
constexpr std::uint16_t kUnusedEntry = 0xFFFF;

// A data page: the end of its records, a table of record offsets, and records that each begin with their length.
constexpr std::size_t kSlotCount = 127;
constexpr std::size_t kRecordArea = 256;
constexpr std::size_t kLengthSize = 2;

using Page = std::array<std::uint8_t, kPageSize>;

/// Where in a data page the offset of the record in `slot`, counted from 0, is kept. It is 0 for an empty slot.
constexpr std::size_t SlotAt(std::size_t slot) {
    return 2 + 2 * slot;
}

/// Nothing for an empty slot and for one that points outside the record area. `page` is a whole page.
inline std::optional<ByteView> RecordIn(ByteView page, std::size_t slot) {
    const std::size_t offset = LoadLe16(&page[SlotAt(slot)]);
    if (offset < kRecordArea || offset + kLengthSize > kPageSize) {
        return std::nullopt;
    }
    const std::size_t length = LoadLe16(&page[offset]);
    if (offset + kLengthSize + length > kPageSize) {
        return std::nullopt;
    }
    return page.subspan(offset + kLengthSize, length);
}

}  // namespace kuralim::disk_pages
