// The baseline for a program's start: ends as soon as its empty window has been painted.

#include <unistd.h>

#include <QApplication>
#include <QWidget>

namespace {

class EmptyWindow : public QWidget {
    void paintEvent(QPaintEvent* /*event*/) override { _exit(0); }
};

}  // namespace

int main(int argc, char** argv) {
    const QApplication application(argc, argv);
    EmptyWindow window;
    window.resize(640, 480);
    window.show();
    return QApplication::exec();
}
