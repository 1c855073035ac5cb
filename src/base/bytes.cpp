#include "base/bytes.h"

namespace kuralim {

void ByteWriter::Put(ByteView bytes) {
    m_target.insert(m_target.end(), bytes.begin(), bytes.end());
}

void ByteWriter::Fill(std::size_t count, std::uint8_t value) {
    m_target.resize(m_target.size() + count, value);
}

void ByteWriter::Field(ByteView bytes, std::size_t width, std::uint8_t filler) {
    const ByteView kept = Slice(bytes, 0, width);
    Put(kept);
    Fill(width - kept.size(), filler);
}

std::uint8_t* ByteWriter::Grow(std::size_t count) {
    Fill(count);
    return m_target.data() + m_target.size() - count;
}

}  // namespace kuralim
