#pragma once

#include <QImage>
#include <functional>

#include "pictures/bmp.h"

namespace kuralim::pictures {

/// Holds one BMP file for drawing, such as a school's own menu background.
class CDib {
public:
    /// `report` shows why a file could not be read or written.
    explicit CDib(std::function<void(const char* message)> report = {});

    /// Reads a BMP file. On failure the object is empty.
    bool MapFile(const Path& file);
    /// The same from a file's bytes, telling a header cut short from a file cut short.
    bool ReadFromFile(ByteView file);
    bool WriteToFile(const Path& file) const;

    /// 0 x 0 when empty.
    QSize GetDimensions() const { return m_dib.Size(); }
    QImage MakeDeviceBitmap() const;
    /// Stretches the whole picture to `place`. False when empty.
    bool Draw(QImage& target, const QRect& place) const;

    void Empty();

private:
    bool Fail(const char* message) const;

    std::function<void(const char*)> m_report;
    Dib m_dib;
};

}  // namespace kuralim::pictures
