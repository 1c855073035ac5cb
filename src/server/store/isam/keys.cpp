#include "server/store/isam/keys.h"

#include <algorithm>
#include <string_view>

namespace kuralim::server {
namespace {

constexpr char kSignBit = '\x80';
constexpr char kLowFill = '\x00';
constexpr char kHighFill = '\xFF';

void invert(std::string& bytes) {
    for (char& byte : bytes) {
        byte = static_cast<char>(~byte);
    }
}

bool is_all_zero(std::string_view bytes) {
    return bytes.find_first_not_of('\0') == std::string_view::npos;
}

/// The field's bytes, a text up to its end; whatever lies beyond the image reads as zero.
std::string field_of(ByteView image, const KeyPart& part, size_t occurrence) {
    const ByteView rest = image.subspan(std::min(image.size(), part.offset + part.length * occurrence));
    std::string field(reinterpret_cast<const char*>(rest.data()), std::min<size_t>(rest.size(), part.length));
    field.resize(part.type == PartType::Text ? std::min(field.find('\0'), field.size()) : part.length);
    return field;
}

std::string encode(std::string field, PartType type) {
    switch (type) {
    case PartType::Text: field.erase(field.find_last_not_of(' ') + 1); break;
    case PartType::Int16:
    case PartType::Int32:
    case PartType::Double:
        std::ranges::reverse(field);
        if (type == PartType::Double && (field[0] & kSignBit) != 0) {
            invert(field);
        } else {
            field[0] ^= kSignBit;
        }
        break;
    default: break;
    }
    return field;
}

bool repeats_earlier(ByteView image, const KeyPart& part, size_t occurrence) {
    for (size_t earlier = 0; earlier < occurrence; ++earlier) {
        if (encode(field_of(image, part, earlier), part.type) == encode(field_of(image, part, occurrence), part.type)) {
            return true;
        }
    }
    return false;
}

void append_part(std::string& key, std::string& bytes, const KeyPart& part) {
    if (part.descending) {
        invert(bytes);
    }
    key += bytes;
}

}  // namespace

size_t required_width(PartType type) {
    switch (type) {
    case PartType::Int16:
    case PartType::Raw2: return 2;
    case PartType::Int32:
    case PartType::Raw4: return 4;
    case PartType::Double:
    case PartType::Raw8: return 8;
    default: return 0;
    }
}

std::span<const KeyPart> key_descriptor::used_parts() const {
    return std::span(parts).first(repeated != 0 ? 1 : std::min<size_t>(partCount, kMaxParts));
}

size_t key_descriptor::extent() const {
    size_t end = 0;
    for (const KeyPart& part : used_parts()) {
        end = std::max(end, part.offset + part.length * occurrences());
    }
    return end;
}

std::string key_build(ByteView image, const key_descriptor& key, size_t occurrence, EmptyTest test) {
    const auto parts = key.used_parts();
    std::string result;
    for (const KeyPart& part : parts) {
        if (part.offset + part.length * (occurrence + 1) > image.size() || repeats_earlier(image, part, occurrence)) {
            return {};
        }
        std::string bytes = encode(field_of(image, part, occurrence), part.type);
        if (test == EmptyTest::On && part.type != PartType::Raw && is_all_zero(bytes)) {
            return {};
        }
        if (parts.size() > 1) {
            bytes.resize(part.length);
        }
        append_part(result, bytes, part);
    }
    return result;
}

std::string key_build_bound(ByteView image, const key_descriptor& key, Bound bound) {
    const auto parts = key.used_parts();
    std::string result;
    for (const KeyPart& part : parts) {
        const char fill = (bound == Bound::Start) != part.descending ? kLowFill : kHighFill;
        std::string bytes = encode(field_of(image, part, 0), part.type);
        if (part.type != PartType::Text) {
            if (is_all_zero(bytes)) {
                bytes.assign(part.length, fill);
            }
        } else if (parts.size() > 1 || bound == Bound::End) {
            bytes.resize(part.length, fill);
        }
        append_part(result, bytes, part);
    }
    return result;
}

}  // namespace kuralim::server
