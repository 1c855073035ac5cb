#include <QApplication>

#include "desktop/application.h"
#include "kit/figures.h"
#include "kit/places.h"
#include "kit/qt/note_programs.h"
#include "pictures/qt_text.h"
#include "viewer/app.h"
#include "viewer/frame/main_frame.h"

using namespace kuralim;
using namespace kuralim::viewer;

namespace {

constexpr int kRuns = 11;
constexpr char kViewerSwitch[] = "--first-page";
constexpr char kReadingSwitch[] = "--read-through";

/// Starts as KRBROWS does.
int ShowFirstPage(int argc, char** argv) {
    CKrbrowsApp application(argc, argv);
    bench::ExitAfterPaint exit;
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

void ReportStart(const std::string& figure, const Path& note) {
    bench::ReportStart(figure, {note.Native(), "-Z0", kViewerSwitch}, 1.5);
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
    const std::string_view last = argv[argc - 1];
    if (last == kViewerSwitch) {
        return ShowFirstPage(argc - 1, argv);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::string_view(argv[1]) == kReadingSwitch) {
        return ReadThrough(argc, argv);
    }

    const kit::TestPc pc;
    const desktop::Application application(argc, argv, "KRBROWS");
    const Path longNote = bench::FullPages(99, 480'000).Save(pc.home / "LONG.NTD");
    ReportOpening(longNote);
    ReportStart("From start to the first page", bench::FullPages(1, 0).Save(pc.home / "SHORT.NTD"));
    ReportStart("From start to the first of 99 pages", longNote);
    ReportTurning(bench::FullPages(kRuns + 1, 0).Save(pc.home / "TURN.NTD"));
    bench::RunSelf({kReadingSwitch, longNote.Native()});
    return 0;
}
