#include "formats/base64.h"

#include <array>
#include <cstdint>

namespace kuralim {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kNoValue = 0xFF;
constexpr std::array<std::uint8_t, 256> kValues = [] {
    std::array<std::uint8_t, 256> values{};
    values.fill(kNoValue);
    for (std::size_t value = 0; value < kAlphabet.size(); ++value) {
        values[static_cast<std::uint8_t>(kAlphabet[value])] = static_cast<std::uint8_t>(value);
    }
    return values;
}();

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t start = 0; start < bytes.size(); start += 3) {
        const std::string_view group = bytes.substr(start, 3);
        uint32_t bits = 0;
        for (size_t i = 0; i < 3; ++i) {
            bits = bits << 8 | (i < group.size() ? static_cast<uint8_t>(group[i]) : 0U);
        }
        for (size_t i = 0; i < 4; ++i) {
            text += i <= group.size() ? kAlphabet[bits >> (18 - 6 * i) & 0x3f] : '=';
        }
    }
    return text;
}

std::string DecodeBase64(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    uint32_t bits = 0;
    int bitCount = 0;
    int inGroup = 0;  ///< Characters of the group of four being read.
    for (const char c : text) {
        if (c == '=') {
            // Padding ends a group of two or three; anywhere else it means nothing, and what follows may be another
            // text encoded on its own.
            if (inGroup >= 2) {
                bits = 0;
                bitCount = 0;
                inGroup = 0;
            }
            continue;
        }
        const std::uint8_t value = kValues[static_cast<std::uint8_t>(c)];
        if (value == kNoValue) {
            continue;
        }
        bits = bits << 6 | static_cast<uint32_t>(value);
        bitCount += 6;
        inGroup = (inGroup + 1) % 4;
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes += static_cast<char>(bits >> bitCount & 0xff);
        }
    }
    return bytes;
}

}  // namespace kuralim
