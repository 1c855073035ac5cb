#include "server/store/isam/par.h"

#include "server/store/isam/btree.h"

#include <algorithm>

namespace kuralim::server {
namespace {

constexpr uint16_t kMagic = 0xDCDC;
constexpr size_t kMaxKeys = 255;

// Offsets in the file and in a slot.
constexpr uint32_t kMagicAt = 256, kRecordLengthAt = 258, kFlagsAt = 260, kKeyCountAt = 262, kSlotsAt = 330;
constexpr size_t kTreeAt = 18, kDuplicatesAt = 20, kPartCountAt = 22, kRepeatedAt = 24, kPartsAt = 26;
constexpr size_t kSlotSize = 90;
constexpr size_t kPartSize = 4;
constexpr uint8_t kDescendingBit = 0x80;

using SlotImage = std::array<uint8_t, kSlotSize>;

uint32_t slot_offset(size_t slot) {
    return static_cast<uint32_t>(kSlotsAt + kSlotSize * slot);
}

SlotImage par_key_to_file(const key_descriptor& key) {
    SlotImage image{};
    std::ranges::copy(key.name, image.begin());
    StoreBe16(&image[kTreeAt], static_cast<uint16_t>(key.tree));
    StoreBe16(&image[kDuplicatesAt], key.duplicates);
    StoreBe16(&image[kPartCountAt], key.partCount);
    StoreBe16(&image[kRepeatedAt], key.repeated);
    size_t at = kPartsAt;
    for (const KeyPart& part : key.used_parts()) {
        StoreBe16(&image[at], part.offset);
        image[at + 2] = part.length;
        image[at + 3] = static_cast<uint8_t>(static_cast<uint8_t>(part.type) | (part.descending ? kDescendingBit : 0));
        at += kPartSize;
    }
    return image;
}

key_descriptor par_key_from_file(const SlotImage& image) {
    key_descriptor key;
    key.name.assign(image.begin(), std::find(image.begin(), image.begin() + key_descriptor::kMaxNameLength + 1, 0));
    key.tree = static_cast<int16_t>(LoadBe16(&image[kTreeAt]));
    key.duplicates = LoadBe16(&image[kDuplicatesAt]);
    key.partCount = LoadBe16(&image[kPartCountAt]);
    key.repeated = LoadBe16(&image[kRepeatedAt]);
    size_t at = kPartsAt;
    for (KeyPart& part : key.parts) {
        const uint8_t type = image[at + 3];
        part = {LoadBe16(&image[at]), image[at + 2], static_cast<PartType>(type & ~kDescendingBit),
                (type & kDescendingBit) != 0};
        at += kPartSize;
    }
    return key;
}

}  // namespace

Code par::create(const Path& path, uint16_t recordLength, uint16_t flags) {
    Bytes image(kSlotsAt);
    StoreBe16(&image[kMagicAt], kMagic);
    StoreBe16(&image[kRecordLengthAt], recordLength);
    StoreBe16(&image[kFlagsAt], flags);
    switch (blkfile::create(path, image)) {
    case Code::Ok: return Code::Ok;
    case Code::FileExists: return Code::ParExists;
    case Code::ShortWrite:
    case Code::DiskFull: return Code::ParCreateFailed;
    default: return Code::CreateFailed;
    }
}

Code par::open(const Path& path, OpenMode mode) {
    RETURN_IF_FAILED(
        translate_open_failure(m_file.open(path, mode), Code::ParNotFound, Code::ParInUse, Code::ParOpenFailed));
    const Code code = load();
    if (failed(code)) {
        m_file.close();
    }
    return code;
}

Code par::load() {
    std::array<uint8_t, kSlotsAt> header{};
    RETURN_IF_FAILED(report_as(Code::ParHeaderReadFailed, m_file.read(0, header)));
    if (LoadBe16(&header[kMagicAt]) != kMagic) {
        return Code::NotAPar;
    }
    m_recordLength = LoadBe16(&header[kRecordLengthAt]);
    m_variableLength = LoadBe16(&header[kFlagsAt]) != 0;
    const size_t count = LoadBe16(&header[kKeyCountAt]);
    if (count > kMaxKeys) {
        return Code::TooManyKeys;
    }
    m_keys.clear();
    for (size_t slot = 0; slot < count; ++slot) {
        SlotImage image{};
        RETURN_IF_FAILED(report_as(Code::ParReadFailed, m_file.read(slot_offset(slot), image)));
        m_keys.push_back(par_key_from_file(image));
        RETURN_IF_FAILED(check_key(m_keys.back()));
    }
    return Code::Ok;
}

Code par::check_key(const key_descriptor& key) const {
    if (key.name.size() > key_descriptor::kMaxNameLength) {
        return Code::BadKeyName;
    }
    if (key.duplicates > 1) {
        return Code::BadDuplicatesFlag;
    }
    if (key.repeated > 1) {
        return Code::BadRepeatedFlag;
    }
    if (key.partCount == 0 || (key.partCount > key_descriptor::kMaxParts && key.repeated == 0)) {
        return Code::BadPartCount;
    }
    size_t keyLength = 0;
    for (const KeyPart& part : key.used_parts()) {
        const size_t width = required_width(part.type);
        if (part.type > PartType::Raw8 || (width != 0 && part.length != width)) {
            return Code::BadPart;
        }
        keyLength += part.length;
    }
    const bool fits = keyLength <= kMaxKeyLength && (m_variableLength || key.extent() <= m_recordLength);
    return fits ? Code::Ok : Code::BadPart;
}

Code par::add_key(key_descriptor key, int& keyNumber) {
    if (m_file.mode() != OpenMode::Exclusive) {
        return Code::ParNotExclusive;
    }
    const auto slot = static_cast<size_t>(std::ranges::find_if(m_keys, &key_descriptor::is_dropped) - m_keys.begin());
    if (slot >= kMaxKeys) {
        return Code::BadSlot;
    }
    RETURN_IF_FAILED(check_key(key));
    if (std::ranges::any_of(m_keys, [&](const auto& other) { return !other.is_dropped() && other.name == key.name; })) {
        return Code::BadKeyName;
    }
    key.tree = static_cast<int16_t>(slot + 1);
    RETURN_IF_FAILED(write_slot(slot, key));
    if (slot == m_keys.size()) {
        std::array<uint8_t, 2> count{};
        StoreBe16(&count[0], static_cast<uint16_t>(slot + 1));
        RETURN_IF_FAILED(report_as(Code::ParHeaderWriteFailed, m_file.write(kKeyCountAt, count)));
        m_keys.emplace_back();
    }
    keyNumber = key.tree;
    m_keys[slot] = std::move(key);
    return Code::Ok;
}

Code par::drop_key(int keyNumber) {
    if (m_file.mode() != OpenMode::Exclusive) {
        return Code::ParNotExclusive;
    }
    const auto slot = static_cast<size_t>(keyNumber - 1);
    if (slot >= m_keys.size()) {
        return Code::BadSlot;
    }
    m_keys[slot].tree = key_descriptor::kDropped;
    return write_slot(slot, m_keys[slot]);
}

Code par::write_slot(size_t slot, const key_descriptor& key) {
    return report_as(Code::ParWriteFailed, m_file.write(slot_offset(slot), par_key_to_file(key)));
}

}  // namespace kuralim::server
