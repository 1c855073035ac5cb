// The baseline for a program's start: ends once its empty window has been painted and shown.

#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {

class EmptyWindow : public QWidget {
    // The timer fires once the painting has reached the display, where the programs measured against this one end
    // too (ExitAfterPaint).
    void paintEvent(QPaintEvent* /*event*/) override {
        QTimer::singleShot(0, [] { _exit(0); });
    }
};

}  // namespace

int main(int argc, char** argv) {
    const QApplication application(argc, argv);
    EmptyWindow window;
    window.resize(640, 480);
    window.show();
    return QApplication::exec();
}
