#include "base/cp932.h"

#include <iconv.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "base/bytes.h"

namespace kuralim {
namespace {

/// The answers so far. Static, so that only the pages in use take memory.
using Answers = std::array<std::atomic<std::uint32_t>, 0x10000>;

/// One direction of iconv, asked once for each character that turns up.
class CharacterMap {
public:
    using Convert = std::uint16_t (*)(iconv_t converter, std::uint16_t from);

    CharacterMap(const char* to, const char* from, Answers& answers, Convert convert)
        : m_converter(iconv_open(to, from)), m_convert(convert), m_entries(answers) {
        if (m_converter == reinterpret_cast<iconv_t>(-1)) {
            std::fputs("Kuralim needs the CP932 converter of the C library.\n", stderr);
            std::abort();
        }
    }

    std::uint16_t operator[](std::uint16_t from) {
        std::uint32_t entry = m_entries[from].load(std::memory_order_relaxed);
        if (entry == 0) {
            const std::lock_guard lock(m_mutex);
            entry = kKnown | m_convert(m_converter, from);
            m_entries[from].store(entry, std::memory_order_relaxed);
        }
        return static_cast<std::uint16_t>(entry);
    }

private:
    static constexpr std::uint32_t kKnown = 0x10000;

    std::mutex m_mutex;  // Guards m_converter.
    iconv_t m_converter;
    Convert m_convert;
    Answers& m_entries;
};

/// Converts one character, given and returned as a big-endian number.
std::uint16_t ConvertOne(iconv_t converter, std::uint16_t from, std::size_t size) {
    std::uint8_t in[2];
    std::uint8_t out[2] = {};
    StoreBe16(in, from);
    char* inPosition = reinterpret_cast<char*>(in + 2 - size);
    char* outPosition = reinterpret_cast<char*>(out);
    std::size_t room = sizeof out;
    if (iconv(converter, &inPosition, &size, &outPosition, &room) == static_cast<std::size_t>(-1)) {
        return 0;
    }
    return room == 0 ? LoadBe16(out) : out[0];
}

}  // namespace

char16_t Cp932ToUnicode(std::uint16_t code) {
    if (code < 0x80) {
        return code;
    }
    static constinit Answers answers{};
    static CharacterMap map("UTF-16BE", "CP932", answers, [](iconv_t converter, std::uint16_t from) {
        return ConvertOne(converter, from, from > 0xFF ? 2 : 1);
    });
    return map[code];
}

std::uint16_t UnicodeToCp932(char32_t character) {
    if (character < 0x80) {
        return static_cast<std::uint16_t>(character);
    }
    static constinit Answers answers{};
    static CharacterMap map("CP932", "UTF-16BE", answers,
                            [](iconv_t converter, std::uint16_t from) { return ConvertOne(converter, from, 2); });
    return character <= 0xFFFF ? map[static_cast<std::uint16_t>(character)] : 0;
}

}  // namespace kuralim
