#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kuralim {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;
using ByteSpan = std::span<std::uint8_t>;

inline ByteView AsBytes(std::string_view chars) {
    return {reinterpret_cast<const std::uint8_t*>(chars.data()), chars.size()};
}

inline std::string_view AsChars(ByteView bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

inline Bytes ToBytes(ByteView bytes) {
    return {bytes.begin(), bytes.end()};
}

inline Bytes ToBytes(std::string_view chars) {
    return ToBytes(AsBytes(chars));
}

/// Like subspan, but gives what there is of a range that reaches past the end.
inline ByteView Slice(ByteView bytes, std::size_t offset, std::size_t count = SIZE_MAX) {
    if (offset >= bytes.size()) {
        return {};
    }
    return bytes.subspan(offset, count < bytes.size() - offset ? count : bytes.size() - offset);
}

// Fixed-width numbers at a known place. The caller has checked the bounds; ByteReader does that for outside input.
inline std::uint16_t LoadLe16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::uint32_t LoadLe32(const std::uint8_t* p) {
    return LoadLe16(p) | std::uint32_t{LoadLe16(p + 2)} << 16;
}
inline std::uint16_t LoadBe16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
inline std::uint32_t LoadBe32(const std::uint8_t* p) {
    return std::uint32_t{LoadBe16(p)} << 16 | LoadBe16(p + 2);
}
inline void StoreLe16(std::uint8_t* p, std::uint32_t value) {
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}
inline void StoreLe32(std::uint8_t* p, std::uint32_t value) {
    StoreLe16(p, value);
    StoreLe16(p + 2, value >> 16);
}
inline void StoreBe16(std::uint8_t* p, std::uint32_t value) {
    p[0] = static_cast<std::uint8_t>(value >> 8);
    p[1] = static_cast<std::uint8_t>(value);
}
inline void StoreBe32(std::uint8_t* p, std::uint32_t value) {
    StoreBe16(p, value >> 16);
    StoreBe16(p + 2, value);
}

/// Reads fields in order. A read past the end gives zero or nothing and clears Ok() for good, so that a parser can
/// check once after a run of fields.
class ByteReader {
public:
    explicit ByteReader(ByteView bytes) : m_bytes(bytes) {}

    bool Ok() const { return m_ok; }
    bool AtEnd() const { return Remaining() == 0; }
    std::size_t Position() const { return m_position; }
    std::size_t Remaining() const { return m_bytes.size() - m_position; }

    std::uint8_t U8() { return Has(1) ? *Advance(1) : 0; }
    std::uint16_t Le16() { return Has(2) ? LoadLe16(Advance(2)) : 0; }
    std::uint32_t Le32() { return Has(4) ? LoadLe32(Advance(4)) : 0; }
    std::uint16_t Be16() { return Has(2) ? LoadBe16(Advance(2)) : 0; }
    std::uint32_t Be32() { return Has(4) ? LoadBe32(Advance(4)) : 0; }
    ByteView Take(std::size_t count) { return Has(count) ? ByteView(Advance(count), count) : ByteView(); }
    ByteView Rest() { return Take(Remaining()); }
    void Skip(std::size_t count) { Take(count); }
    void Seek(std::size_t position) {
        m_position = 0;
        Skip(position);
    }

private:
    bool Has(std::size_t count) {
        if (count > Remaining()) {
            m_position = m_bytes.size();
            m_ok = false;
        }
        return m_ok;
    }
    const std::uint8_t* Advance(std::size_t count) {
        m_position += count;
        return m_bytes.data() + m_position - count;
    }

    ByteView m_bytes;
    std::size_t m_position = 0;
    bool m_ok = true;
};

/// Appends fields to a buffer that the caller owns.
class ByteWriter {
public:
    explicit ByteWriter(Bytes& target) : m_target(target) {}

    void U8(std::uint32_t value) { m_target.push_back(static_cast<std::uint8_t>(value)); }
    void Le16(std::uint32_t value) { StoreLe16(Grow(2), value); }
    void Le32(std::uint32_t value) { StoreLe32(Grow(4), value); }
    void Be16(std::uint32_t value) { StoreBe16(Grow(2), value); }
    void Be32(std::uint32_t value) { StoreBe32(Grow(4), value); }
    void Put(ByteView bytes);
    void Put(std::string_view chars) { Put(AsBytes(chars)); }
    void Fill(std::size_t count, std::uint8_t value = 0);
    /// Exactly `width` bytes: `bytes`, cut or filled up.
    void Field(ByteView bytes, std::size_t width, std::uint8_t filler = 0);

private:
    std::uint8_t* Grow(std::size_t count);

    Bytes& m_target;
};

}  // namespace kuralim
