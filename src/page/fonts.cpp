#include "page/fonts.h"

#include <QFontDatabase>
#include <algorithm>
#include <array>

#include "pictures/qt_text.h"

namespace kuralim::page {
namespace {

struct Substitute {
    const char* face;
    const char* latinFace;
    const char* family;
};

constexpr auto kSubstitutes = std::to_array<Substitute>({
    {"ＭＳ ゴシック", "MS Gothic", "Ume Gothic"},
    {"ＭＳ Ｐゴシック", "MS PGothic", "Ume P Gothic"},
    {"ＭＳ 明朝", "MS Mincho", "Ume Mincho"},
    {"ＭＳ Ｐ明朝", "MS PMincho", "Ume P Mincho"},
    {"MS UI Gothic", "MS UI Gothic", "Ume UI Gothic"},
});

}  // namespace

QString FamilyOfFace(const Sjis& face) {
    const QString name = ToQt(face.TrimmedLeft("@"));
    for (const Substitute& substitute : kSubstitutes) {
        if (name == substitute.face || name == substitute.latinFace) {
            return substitute.family;
        }
    }
    return !name.isEmpty() && QFontDatabase::hasFamily(name) ? name : kSubstitutes.front().family;
}

QFont FontOfFace(const Sjis& face, int pixelSize) {
    QFont font(FamilyOfFace(face));
    font.setPixelSize(std::max(1, pixelSize));
    font.setKerning(false);
    return font;
}

}  // namespace kuralim::page
