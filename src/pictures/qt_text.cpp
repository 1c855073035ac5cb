#include "pictures/qt_text.h"

#include <algorithm>

namespace kuralim {

QString ToQt(const Sjis& text) {
    return QString::fromStdU16String(text.Utf16());
}

Sjis ToSjis(const QString& text) {
    // Only where needed: NFC also replaces the variant kanji that some family names are written with.
    const auto combining = [](QChar character) { return character.isMark(); };
    const bool needsComposing = std::any_of(text.begin(), text.end(), combining);
    return Sjis::FromUtf16((needsComposing ? text.normalized(QString::NormalizationForm_C) : text).toStdU16String());
}

QString ToQtPath(const Path& path) {
    return QString::fromStdString(path.Native());
}

Path ToPath(const QString& fileName) {
    return Path::FromUtf8(fileName.toStdString());
}

}  // namespace kuralim
