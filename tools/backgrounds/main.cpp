// Part of the build: render_background DRAWING.svg PICTURE.BMP (on white) or PICTURE.PNG (transparent)

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdlib>

int main(int argc, char** argv) {
    const QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    QSvgRenderer drawing(arguments.value(1));
    if (!drawing.isValid()) {
        return EXIT_FAILURE;
    }
    const bool transparent = arguments.value(2).endsWith(".PNG");
    QImage picture(drawing.viewBox().size(), transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    picture.fill(transparent ? Qt::transparent : Qt::white);
    QPainter painter(&picture);
    drawing.render(&painter);
    painter.end();
    return picture.save(arguments.value(2)) ? EXIT_SUCCESS : EXIT_FAILURE;
}
