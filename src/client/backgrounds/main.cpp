// Part of the build: render_background DRAWING.svg PICTURE.BMP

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
    QImage picture(drawing.viewBox().size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    drawing.render(&painter);
    painter.end();
    return picture.save(arguments.value(2), "BMP") ? EXIT_SUCCESS : EXIT_FAILURE;
}
