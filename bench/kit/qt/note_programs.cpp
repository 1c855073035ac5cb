#include "kit/qt/note_programs.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>

#include "base/process.h"
#include "desktop/look.h"
#include "kit/figures.h"
#include "kit/qt/sample_pictures.h"
#include "kit/qt/start_up.h"
#include "pictures/bmp.h"
#include "pictures/qt_text.h"

namespace kuralim::bench {
namespace {

Bytes MakeDrawing() {
    QImage drawing(kPageWidth, kPageHeight, QImage::Format_RGB32);
    drawing.fill(desktop::colour::kSky);
    QPainter painter(&drawing);
    desktop::DrawPicture(painter, "common/school", drawing.rect());
    painter.end();
    return kit::PngOf(drawing);
}

}  // namespace

kit::NoteBuilder FullPages(int count, int ballast, int sentences) {
    const Bytes drawing = MakeDrawing();
    const Bytes small = kit::ArtworkPng("mascot/happy", 100);
    const Bytes large = ballast == 0 ? small : pictures::EncodeBmp(pictures::Dib::Create({400, ballast / 1200}, 24));
    const Sjis sentence = "きょうは理科の時間に、校庭で朝顔の葉と花を観察して、気づいたことを班で話し合いました。";
    kit::NoteBuilder note;
    for (int page = 1; page <= count; ++page) {
        if (page > 1) {
            note.NewPage();
        }
        note.Drawing(drawing).Picture(large, 100, 100).Picture(small).Picture(small).Picture(small).Picture(small);
        note.Text(Join(std::vector(sentences, sentence), {}));
    }
    return note;
}

bool ExitAfterPaint::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        QTimer::singleShot(0, [] { std::_Exit(0); });
    }
    return false;
}

void RunSelf(const std::vector<std::string>& arguments) {
    Result<Process> process = Process::Start(ToPath(QApplication::applicationFilePath()), arguments);
    Require(process && process->Wait() == 0, arguments.front());
}

void ReportStart(const std::string& figure, const std::vector<std::string>& arguments, double factor) {
    ReportStart(figure, factor, [&](const ProcessOptions& options) {
        Process program = Launch(ToPath(QApplication::applicationFilePath()), arguments, options);
        Require(program.Wait() == 0, figure);
        return program;
    });
}

}  // namespace kuralim::bench
