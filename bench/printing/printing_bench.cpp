#include <QElapsedTimer>
#include <QEventLoop>
#include <QPrinter>
#include <QTimer>

#include "base/files.h"
#include "desktop/application.h"
#include "formats/desk_settings.h"
#include "kit/figures.h"
#include "kit/qt/pdf_sheets.h"
#include "kit/qt/sample_pictures.h"
#include "kit/school_contents.h"
#include "pictures/qt_text.h"
#include "printing/job/print_job.h"
#include "printing/job/print_run.h"

using namespace kuralim;

namespace {

constexpr int kFewEntries = 200;
constexpr int kManyEntries = 2000;
constexpr int kFamilySize = 4;

struct Times {
    double firstSheet = 0;
    double perNote = 0;
};

DatabaseInfo MakeDatabase(const kit::School& school, int count) {
    kit::NoteBuilder note("あさがおのかんさつ");
    note.Text("５月１０日にたねをまきました。ふたばが出たのは、一週間あとです。\n");
    note.Picture(kit::ArtworkPng("mascot/happy", 120));
    std::vector<kit::EntryWithNote> entries;
    for (int index = 0; index < count; ++index) {
        entries.push_back({{1 + index / kFamilySize, index % kFamilySize}, note});
    }
    return kit::AddDatabase(school, "かんさつ", entries);
}

/// A continuous run, which has the most to do before its first sheet.
Times Print(int count) {
    const kit::School school;
    const kit::ScopedVariable home("KURALIM_HOME", school.Programs().Native());
    const DatabaseInfo database = MakeDatabase(school, count);
    const printing::PrintSettings settings{.sheet = {.layout = desktop::SheetLayout::EightPortrait},
                                           .continuous = true};
    const Path output = school.Root() / "OUT.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(600);
    printer.setOutputFileName(ToQtPath(output));

    Times times;
    QElapsedTimer clock;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (times.firstSheet == 0 && Exists(output)) {
            times.firstSheet = static_cast<double>(clock.elapsed());
        }
        if (QWidget* closingMessage = QApplication::activeModalWidget()) {
            times.perNote = static_cast<double>(clock.elapsed()) / count;
            closingMessage->close();
        }
    });
    watch.start();
    clock.start();
    printing::CPrintJob job(nullptr, printer, settings, DeskSettings::Read().drawing);
    // The run goes in steps from the event loop; the bench waits for its end there.
    QObject owner;
    QEventLoop ended;
    printing::PrintSelection(owner, job, printing::SchoolFolders::Find(school.Programs()), {{database}, {}},
                             [&ended] { ended.quit(); });
    ended.exec();
    bench::Require(kit::ReadPdfSheets(ToQtPath(output)).size() == printing::CountSheets(count, settings),
                   "printing every sheet");
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QApplication application(argc, argv);
    desktop::SetUpDesktop();
    const Times few = Print(kFewEntries);
    const Times many = Print(kManyEntries);
    bench::Report("Print 2,000 entries: first sheet", many.firstSheet, 1000, "ms");
    bench::Report("Print 2,000 entries: memory", bench::PeakMegabytes(), 250, "MB");
    bench::ReportAgainst("Print a note among 2,000", many.perNote, 1.2, "among 200", few.perNote, "ms");
}
