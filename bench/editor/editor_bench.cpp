#include <QKeyEvent>
#include <numeric>

#include "desktop/application.h"
#include "editor/core/krwrite_app.h"
#include "editor/core/session/note_saver.h"
#include "editor/core/store/page_arrangement.h"
#include "kit/figures.h"
#include "kit/places.h"
#include "kit/qt/note_programs.h"

using namespace kuralim;
using namespace kuralim::editor;

namespace {

constexpr char kEmptyNoteSwitch[] = "--empty-note";
constexpr char kLongNoteSwitch[] = "--long-note";

Environment EnvironmentFor(const std::string& note) {
    return LoadSettings(ParseCommandLine({note, "はかる"})).environment;
}

int ShowEmptyNote(int argc, char** argv) {
    desktop::Application application(argc, argv, "KRWRITE");
    CKrwriteApp editor(EnvironmentFor(argv[1]));
    bench::Require(editor.OnStartSession(), "starting the editor");
    bench::ExitAfterPaint exit;
    editor.View().installEventFilter(&exit);
    return QApplication::exec();
}

/// Runs in a process of its own, whose peak is not that of making the note.
int OpenAndSave(int argc, char** argv) {
    const desktop::Application application(argc, argv, "KRWRITE");
    CKrwriteApp editor(EnvironmentFor(argv[1]));
    const double opening = bench::Milliseconds([&] { editor.OnStartSession(); });
    bench::Require(editor.Doc().PageCount() == 99, "opening the note");
    bench::Report("Open a 99-page, 50 MB note in the editor", opening, 2000, "ms");

    SaveResult result = SaveResult::Failed;
    const NoteSaver saver(editor.Env(), editor.Tell(), editor.Doc().Store());
    const double saving = bench::Milliseconds([&] { result = saver.SaveWithRetry(editor.Doc().FrontMatter()); });
    bench::Require(result == SaveResult::Saved, "saving the note");
    bench::Report("Save a 99-page, 50 MB note", saving, 2000, "ms");
    bench::Report("Memory for opening and saving it", bench::PeakMegabytes(), 200, "MB");
    editor.Abandon();
    return 0;
}

void ReportKeystroke(const Path& note) {
    constexpr std::size_t kKeys = 21;
    CKrwriteApp editor(EnvironmentFor(note.Utf8()));
    bench::Require(editor.OnStartSession(), "opening the note");
    QApplication::processEvents();
    const Cells& cells = editor.Doc().Text().Grid().Text().cells;
    const std::size_t before = cells.size();
    const double time = bench::Milliseconds(
        [&] {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, {}, "a");
            QApplication::sendEvent(&editor.View(), &key);
            editor.View().repaint();
        },
        kKeys);
    bench::Require(cells.size() == before + kKeys, "typing " + std::to_string(cells.size() - before));
    bench::Report("Paint a keystroke on a full page with five pictures", time, 16, "ms");
    editor.Abandon();
}

/// The paint tools have their own figures; this one adds the page's text, which is painted over a long rubber band.
void ReportPointerMove(const Path& note) {
    CKrwriteApp editor(EnvironmentFor(note.Utf8()));
    bench::Require(editor.OnStartSession(), "opening the note");
    editor.SetMode(EditMode::Draw);
    editor.Tools().SelectTool(paint::ToolId::Ellipse);
    editor.Tools().OnLButtonDown({5, 5});
    int move = 0;
    const double time = bench::Milliseconds(
        [&] {
            editor.Tools().OnMouseMove({600 + ++move % 2, 380});
            QApplication::processEvents();
        },
        21);
    bench::Report("Paint a pointer move across a full page with five pictures", time, 8, "ms");
    editor.Abandon();
}

/// Every page links to the first, so every text file has to be written anew.
void ReportPageMove(const Path& note) {
    kit::NoteBuilder content = bench::FullPages(NoteHeader::kMaxPages, 0);
    const NoteItem link = kit::NoteBuilder().Link(1, "もどる").Page().items.front();
    for (NotePage& page : content.Model().pages) {
        page.items.insert(page.items.begin(), link);
    }
    CKrwriteApp editor(EnvironmentFor(content.Save(note).Utf8()));
    bench::Require(editor.OnStartSession(), "opening the note");
    std::vector<int> order(NoteHeader::kMaxPages);
    std::iota(order.begin() + 1, order.end(), 0);
    order.front() = NoteHeader::kMaxPages - 1;
    const double time = bench::Milliseconds([&] {
        PageArrangement pages(editor.Doc().Store(), editor.Doc().PageCount());
        bench::Require(editor.LeavePage() && pages.Reorder(order).Ok(), "moving the page");
        editor.Doc().PagesArranged(pages.PageCount(), 0);
    });
    bench::Require(editor.Doc().Text().Grid().CellAt({}).link == 2, "renumbering the links");
    bench::Report("Move the last of 99 full pages to the front", time, 300, "ms");
    editor.Abandon();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view last = argv[argc - 1];
    if (last == kEmptyNoteSwitch) {
        return ShowEmptyNote(argc, argv);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (last == kLongNoteSwitch) {
        return OpenAndSave(argc, argv);
    }

    const kit::TestPc pc;
    const desktop::Application application(argc, argv, "KRWRITE");
    // The long note's ballast is bitmaps; compressed, they would not make 50 MB.
    pc.home.Put("KRDESKCL.INI",
                Format("[Config]\r\nNoteDataPath=%s\r\n[Editer]\r\nImageCompression=OFF\r\n", pc.home.Root()));
    pc.temp.Put("LOGIN.DAT", "[Config]\r\nUserID=000012\r\n");
    bench::ReportStart("From start to an empty note", {(pc.home / "NEW.NTD").Utf8(), kEmptyNoteSwitch}, 2);
    // A page full but for its last lines: a full one refuses the keys.
    ReportKeystroke(bench::FullPages(1, 0, 10).Save(pc.home / "ALMOST.NTD"));
    ReportPointerMove(bench::FullPages(1, 0).Save(pc.home / "FULL.NTD"));
    ReportPageMove(pc.home / "BOOK.NTD");
    bench::RunSelf({bench::FullPages(99, 480'000).Save(pc.home / "LONG.NTD").Utf8(), kLongNoteSwitch});
    return 0;
}
