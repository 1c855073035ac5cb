#include "base/cp932.h"

#include <iconv.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "base/bytes.h"
#include "base/sjis.h"

namespace kuralim {
namespace {

/// The answers so far. Static, so that only the pages in use take memory.
using Answers = std::array<std::atomic<std::uint32_t>, 0x10000>;

/// One direction of iconv, asked once for each character that turns up.
class CharacterMap {
public:
    using Convert = std::uint16_t (*)(iconv_t converter, std::uint16_t from);

    CharacterMap(const char* to, const char* from, Answers& answers, Convert convert)
        : m_converter(iconv_open(to, from)), m_convert(convert), m_entries(answers) {}

    bool IsOpen() const { return m_converter != reinterpret_cast<iconv_t>(-1); }

    std::uint16_t operator[](std::uint16_t from) {
        std::uint32_t entry = m_entries[from].load(std::memory_order_relaxed);
        if (entry == 0) {
            if (!IsOpen()) {
                // A broken installation that the program did not check at its start (OpenCp932Converters).
                std::abort();
            }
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

CharacterMap& ToUnicode() {
    static constinit Answers answers{};
    static CharacterMap map("UTF-16BE", "CP932", answers, [](iconv_t converter, std::uint16_t from) {
        return ConvertOne(converter, from, from > 0xFF ? 2 : 1);
    });
    return map;
}

CharacterMap& ToCp932() {
    static constinit Answers answers{};
    static CharacterMap map("CP932", "UTF-16BE", answers,
                            [](iconv_t converter, std::uint16_t from) { return ConvertOne(converter, from, 2); });
    return map;
}

}  // namespace

Status OpenCp932Converters() {
    if (!ToUnicode().IsOpen() || !ToCp932().IsOpen()) {
        return Status::Error(EINVAL, "Kuralim needs the CP932 converter of the C library.");
    }
    return {};
}

char16_t Cp932ToUnicode(std::uint16_t code) {
    return code < 0x80 ? code : ToUnicode()[code];
}

std::uint16_t UnicodeToCp932(char32_t character) {
    if (character < 0x80) {
        return static_cast<std::uint16_t>(character);
    }
    return character <= 0xFFFF ? ToCp932()[static_cast<std::uint16_t>(character)] : 0;
}

namespace {

/// The size of the UTF-8 character at `at`, or 0 when none begins there.
std::size_t Utf8SizeAt(std::string_view bytes, std::size_t at) {
    const auto byte = [&](std::size_t offset) { return static_cast<std::uint8_t>(bytes[at + offset]); };
    const std::uint8_t lead = byte(0);
    std::size_t size = 0;
    if (lead < 0x80) {
        size = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
    }
    if (size == 0 || at + size > bytes.size()) {
        return 0;
    }
    for (std::size_t offset = 1; offset < size; ++offset) {
        if ((byte(offset) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return size;
}

std::optional<std::size_t> FirstUtf8Character(std::string_view bytes) {
    std::optional<std::size_t> first;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t size = Utf8SizeAt(bytes, at);
        if (size == 0) {
            return std::nullopt;
        }
        if (size > 1 && !first) {
            first = at;
        }
        at += size;
    }
    return first;
}

}  // namespace

std::optional<std::size_t> FindNotCp932(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const auto lead = static_cast<std::uint8_t>(bytes[at]);
        if (lead < 0x80) {
            ++at;
            continue;
        }
        const bool pair = IsLeadByte(lead) && at + 1 < bytes.size() && IsTrailByte(bytes[at + 1]);
        const auto code =
            static_cast<std::uint16_t>(pair ? lead << 8 | static_cast<std::uint8_t>(bytes[at + 1]) : lead);
        if (Cp932ToUnicode(code) == 0) {
            // Read as CP932, UTF-8 goes wrong only some characters after it begins: name where it begins.
            return FirstUtf8Character(bytes).value_or(at);
        }
        at += pair ? 2 : 1;
    }
    return FirstUtf8Character(bytes);
}

}  // namespace kuralim
