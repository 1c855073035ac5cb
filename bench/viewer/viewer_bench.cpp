#include <QApplication>
#include <QPainter>

#include "base/process.h"
#include "desktop/application.h"
#include "desktop/look.h"
#include "imaging/pictures/bmp.h"
#include "imaging/pictures/qt_text.h"
#include "kit/figures.h"
#include "kit/note_builder.h"
#include "kit/places.h"
#include "kit/qt/sample_pictures.h"
#include "viewer/app.h"
#include "viewer/frame/main_frame.h"

using namespace kuralim;
using namespace kuralim::viewer;

namespace {

constexpr int kRuns = 11;
constexpr char kEmptyWindowSwitch[] = "--empty-window";
constexpr char kViewerSwitch[] = "--first-page";
constexpr char kReadingSwitch[] = "--read-through";

Bytes MakeDrawing() {
    QImage drawing(kPageWidth, kPageHeight, QImage::Format_RGB32);
    drawing.fill(desktop::colour::kSky);
    QPainter painter(&drawing);
    desktop::DrawPicture(painter, "common/school", drawing.rect());
    painter.end();
    return kit::PngOf(drawing);
}

/// Each page has a drawing, five pictures and text down to its foot. `ballast` bytes more go into one of the pictures.
kit::NoteBuilder FullPages(int count, int ballast) {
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
        note.Text(Join(std::vector(16, sentence), {}));
    }
    return note;
}

/// Ends the process when a widget has been painted for the first time.
class ExitAfterPaint : public QObject {
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            QTimer::singleShot(0, [] { std::_Exit(0); });
        }
        return false;
    }
};

int ShowEmptyWindow(int argc, char** argv) {
    const QApplication application(argc, argv);
    ExitAfterPaint exit;
    QWidget window;
    window.installEventFilter(&exit);
    window.show();
    return QApplication::exec();
}

/// Starts as KRBROWS does.
int ShowFirstPage(int argc, char** argv) {
    CKrbrowsApp application(argc, argv);
    ExitAfterPaint exit;
    bench::Require(application.InitInstance(), "starting the viewer");
    application.installEventFilter(&exit);
    return QApplication::exec();
}

/// Runs in a process of its own, whose peak is not that of making the note.
int ReadThrough(int argc, char** argv) {
    const desktop::Application application(argc, argv, "KRBROWS");
    const CKrbrowsDoc document(ParseCommandLine({argv[2]}), LoadSettings());
    CMainFrame frame(document);
    bench::Require(frame.Start(), "opening the note");
    while (frame.View().IsEnabled(Command::NextPage)) {
        frame.View().Execute(Command::NextPage);
        QApplication::processEvents();
    }
    bench::Require(frame.View().CurrentPage() == 98, "reading through");
    bench::Report("Read through a 99-page, 50 MB note", bench::PeakMegabytes(), 150, "MB");
    return 0;
}

void RunSelf(const std::vector<std::string>& arguments) {
    Result<Process> process = Process::Start(ToPath(QApplication::applicationFilePath()), arguments);
    bench::Require(process && process->Wait() == 0, arguments.front());
}

void ReportStart(const std::string& figure, const Path& note) {
    const double empty = bench::Milliseconds([] { RunSelf({kEmptyWindowSwitch}); }, kRuns);
    const double own = bench::Milliseconds([&] { RunSelf({note.Native(), "-Z0", kViewerSwitch}); }, kRuns);
    bench::ReportAgainst(figure, own, 1.5, "an empty Qt window", empty, "ms");
}

void ReportOpening(const Path& note) {
    const double before = bench::MegabytesRead();
    const NoteReader reader(note);
    const NotePage first = reader.ReadPage(1).page;
    for (const NoteItem& item : first.items) {
        const auto* object = std::get_if<NoteObject>(&item);
        bench::Require(!object || object->file.Read().Ok(), "reading a picture");
    }
    bench::Require(reader.Pages().size() == 99 && first.background->drawing.Read().Ok(), "reading the first page");
    bench::Report("Open a 99-page, 50 MB note for its first page", bench::MegabytesRead() - before, 2, "MB read");
}

void ReportTurning(const Path& note) {
    const CKrbrowsDoc document(ParseCommandLine({ToQtPath(note)}), LoadSettings());
    CMainFrame frame(document);
    bench::Require(frame.Start(), "opening the note");
    QApplication::processEvents();
    const double time = bench::Milliseconds([&] { frame.View().Execute(Command::NextPage); }, kRuns);
    bench::Require(frame.View().CurrentPage() == kRuns, "turning pages");
    bench::Report("Turn to a full page with a drawing and five pictures", time, 16, "ms");
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::string_view last = argv[argc - 1];
    if (last == kEmptyWindowSwitch) {
        return ShowEmptyWindow(argc, argv);
    }
    if (last == kViewerSwitch) {
        return ShowFirstPage(argc - 1, argv);
    }
    if (argc == 3 && std::string_view(argv[1]) == kReadingSwitch) {
        return ReadThrough(argc, argv);
    }

    const kit::TestPc pc;
    const desktop::Application application(argc, argv, "KRBROWS");
    const Path longNote = FullPages(99, 480'000).Save(pc.home / "LONG.NTD");
    ReportOpening(longNote);
    ReportStart("From start to the first page", FullPages(1, 0).Save(pc.home / "SHORT.NTD"));
    ReportStart("From start to the first of 99 pages", longNote);
    ReportTurning(FullPages(kRuns + 1, 0).Save(pc.home / "TURN.NTD"));
    RunSelf({kReadingSwitch, longNote.Native()});
    return 0;
}
