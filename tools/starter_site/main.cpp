// Makes the files that a school's site begins with: the pages in Shift-JIS, and the pictures from the programs' own.

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdlib>
#include <iostream>

#include "base/files.h"
#include "page/fonts.h"
#include "gif_writer.h"

using namespace kuralim;

namespace {

// What the pictures lie on.
constexpr QRgb kPage = 0xFFFFFF;
constexpr QRgb kHeading = 0xF5F3E1;
constexpr QRgb kButton = 0xC0C0C0;
constexpr QRgb kMenu = 0xA6CAF0;

struct SitePicture {
    Sjis name;
    QString artwork;
    int side = 0;
    QRgb ground = kPage;
    QString label;
};

std::vector<SitePicture> SitePictures() {
    return {
        {"tomei", "", 1},
        {"bbsm", "common/board", 35, kHeading},
        {"dbm", "common/database", 35, kHeading},
        {"exitmm", "common/finish", 28, kHeading},
        {"end_m", "common/finish", 24, kButton, "おわり"},
        {"map", "common/map", 24, kButton, "マップ"},
        {"saga", "common/list", 24, kButton, "さがす"},
        {"oyako", "common/folder_open", 16},
        {"oyas", "common/note", 16},
        {"kos", "common/page", 16},
        {"who", "common/user", 30, kMenu},
        {"exit", "common/cancel", 30, kMenu},
        {"next", "common/arrow_right", 30, kMenu},
        {"back", "common/arrow_left", 30, kMenu},
        {"wav", "mascot/sound", 28},
        {"avi", "mascot/video", 28},
        {"etc", "mascot/object", 28},
    };
}

QImage Draw(const SitePicture& picture) {
    constexpr int kLabelPixels = 15;
    const int labelWidth = static_cast<int>(picture.label.size()) * (kLabelPixels + 2);
    QImage image(picture.side + labelWidth, picture.side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (!picture.artwork.isEmpty()) {
        QSvgRenderer(":/" + picture.artwork + ".svg").render(&painter, QRect(0, 0, picture.side, picture.side));
    }
    QFont font = page::FontOfFace("ＭＳ ゴシック", kLabelPixels);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignRight | Qt::AlignVCenter, picture.label);
    return image;
}

Status MakeSite(const Path& pages, const Path& site) {
    Status made = MakeFolders(site / "image");
    for (const SitePicture& picture : SitePictures()) {
        const Path file = site / "image" / (picture.name + ".gif");
        made = made ? ReplaceFile(file, publishing::EncodeGif(Draw(picture), picture.ground)) : made;
    }
    for (const FileInfo& page : ListFiles(pages, "*.htm")) {
        const Result<Bytes> utf8 = made ? ReadFile(page.path) : made;
        made =
            utf8 ? ReplaceFile(site / page.name, Sjis::FromUtf8(AsChars(*utf8)).Replaced("\n", "\r\n")) : utf8.Error();
    }
    return made;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_starter_site UTF-8-PAGES SITE\n";
        return EXIT_FAILURE;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication application(argc, argv);
    const Status made = MakeSite(Path::FromUtf8(argv[1]), Path::FromUtf8(argv[2]));
    if (!made) {
        std::cerr << "Cannot make " << argv[2] << ": " << made << '\n';
    }
    return made ? EXIT_SUCCESS : EXIT_FAILURE;
}
