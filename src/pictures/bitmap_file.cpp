#include "pictures/bitmap_file.h"

#include "base/files.h"
#include "pictures/bmp_layout.h"
#include "pictures/drawing.h"

namespace kuralim::pictures {

CDib::CDib(std::function<void(const char*)> report) : m_report(std::move(report)) {}

bool CDib::MapFile(const Path& file) {
    Empty();
    const auto bytes = ReadFile(file);
    if (!bytes || bytes->empty()) {
        return Fail("Empty bitmap file");
    }
    m_dib = LoadBmp(*bytes);
    return !m_dib.IsEmpty() || Fail("Invalid bitmap file");
}

bool CDib::ReadFromFile(ByteView file) {
    Empty();
    if (file.size() < bmp::kFileHeaderSize) {
        return Fail("read error 1");
    }
    if (!AsChars(file).starts_with("BM")) {
        return Fail("Invalid bitmap file");
    }
    // The header promised more than could be read.
    m_dib = LoadBmp(file);
    return !m_dib.IsEmpty() || Fail("Read error 1");
}

bool CDib::WriteToFile(const Path& file) const {
    return (!m_dib.IsEmpty() && ReplaceFile(file, EncodeBmp(m_dib, BmpCompression::None))) || Fail("write error");
}

QImage CDib::MakeDeviceBitmap() const {
    return ToImage(m_dib);
}

bool CDib::Draw(QImage& target, const QRect& place) const {
    if (m_dib.IsEmpty()) {
        return false;
    }
    DrawDib(target, m_dib, place);
    return true;
}

void CDib::Empty() {
    m_dib = {};
}

bool CDib::Fail(const char* message) const {
    if (m_report) {
        m_report(message);
    }
    return false;
}

}  // namespace kuralim::pictures
