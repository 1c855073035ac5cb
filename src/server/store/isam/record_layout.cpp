#include "server/store/isam/record_layout.h"

#include <limits>

namespace kuralim::server {
namespace {

constexpr uint16_t kMagic = 0xDDDD;
constexpr uint16_t kLiveMarker = 0xFAFA;
constexpr uint16_t kFreedMarker = 0xFDFD;
constexpr uint32_t kMaxRecordLength = std::numeric_limits<uint16_t>::max();

/// The header's 32-bit fields in file order; they follow the magic and the flags.
constexpr std::array kHeaderFields{
    &RecordFileHeader::recordLength, &RecordFileHeader::growth,  &RecordFileHeader::firstFree,
    &RecordFileHeader::lastUsed,     &RecordFileHeader::extent,  &RecordFileHeader::blocks,
    &RecordFileHeader::liveRecords,  &RecordFileHeader::changes, &RecordFileHeader::longest,
};

constexpr size_t kLinkAt = 2, kCapacityAt = 6, kLengthAt = 10;

}  // namespace

RecordFileHeader::Image RecordFileHeader::encode() const {
    Image image{};
    StoreBe16(&image[0], kMagic);
    StoreBe16(&image[2], flags);
    size_t at = 4;
    for (const auto field : kHeaderFields) {
        StoreBe32(&image[at], this->*field);
        at += 4;
    }
    return image;
}

std::optional<RecordFileHeader> RecordFileHeader::decode(const Image& image) {
    ByteReader reader(image);
    const uint16_t magic = reader.Be16();
    RecordFileHeader header;
    header.flags = reader.Be16();
    for (const auto field : kHeaderFields) {
        header.*field = reader.Be32();
    }
    if (magic != kMagic || header.recordLength == 0 || header.recordLength > kMaxRecordLength ||
        header.growth != kGrowthStep || header.lastUsed < kFirstBlock - 1 || header.extent < header.lastUsed) {
        return std::nullopt;
    }
    return header;
}

BlockPrefix::Image BlockPrefix::encode() const {
    Image image{};
    StoreBe16(&image[0], freed ? kFreedMarker : kLiveMarker);
    StoreBe32(&image[kLinkAt], link);
    StoreBe32(&image[kCapacityAt], capacity);
    StoreBe32(&image[kLengthAt], length);
    return image;
}

std::optional<BlockPrefix> BlockPrefix::decode(ByteView image) {
    ByteReader reader(image);
    const uint16_t marker = reader.Be16();
    const uint32_t link = reader.Be32();
    const uint32_t capacity = reader.Be32();
    const uint32_t length = reader.Be32();
    if (!reader.Ok() || (marker != kLiveMarker && marker != kFreedMarker) || capacity > kMaxRecordLength ||
        length > capacity) {
        return std::nullopt;
    }
    return BlockPrefix{marker == kFreedMarker, link, static_cast<uint16_t>(capacity), static_cast<uint16_t>(length)};
}

}  // namespace kuralim::server
