// Draws pictures of the first screens at 1x and 2x: `prerender SOURCES OUTPUT NAME WIDTHxHEIGHT...`.
// Parsing and drawing their SVG took a noticeable part of every start.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

#include "pictures/picture_fit/picture_fit.h"

using namespace kuralim::pictures;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3 || arguments.size() % 2 == 0) {
        std::fputs("usage: prerender SOURCES OUTPUT NAME WIDTHxHEIGHT...\n", stderr);
        return 2;
    }
    const QDir sources(arguments[1]);
    const QString& output = arguments[2];
    for (qsizetype index = 3; index + 1 < arguments.size(); index += 2) {
        const QString& name = arguments[index];
        const QStringList sides = arguments[index + 1].split('x');
        QSvgRenderer renderer(sources.filePath(name + ".svg"));
        if (!renderer.isValid() || sides.size() != 2 || sides[0].toInt() <= 0 || sides[1].toInt() <= 0) {
            std::fprintf(stderr, "prerender: cannot draw %s at %s\n", qPrintable(name),
                         qPrintable(arguments[index + 1]));
            return 1;
        }
        for (const int scale : {1, 2}) {
            const QSize pixels = QSize(sides[0].toInt(), sides[1].toInt()) * scale;
            const QString path = output + PrerenderedPath(name, pixels).mid(1);
            const QImage image = RenderSvg(renderer, pixels);
            QFile file(path);
            if (!QDir().mkpath(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly) ||
                file.write(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()) !=
                    image.sizeInBytes()) {
                std::fprintf(stderr, "prerender: cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
    }
    return 0;
}
