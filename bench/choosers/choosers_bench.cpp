#include <QBuffer>
#include <QPainter>
#include <QTimer>

#include "choosers/picture_chooser.h"
#include "choosers/test_host.h"
#include "choosers/thumbnail_list.h"
#include "desktop/application.h"
#include "editor/dialogs/page_list_dialog.h"
#include "kit/figures.h"
#include "kit/note_builder.h"
#include "kit/qt/widgets.h"
#include "page/renderer.h"

using namespace kuralim;

namespace {

constexpr int kRuns = 5;

Bytes EncodedArtwork(QSize size, const char* format) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(desktop::colour::kSky);
    QPainter painter(&picture);
    desktop::DrawPicture(painter, "mascot/happy", picture.rect());
    painter.end();
    QBuffer file;
    picture.save(&file, format);
    return {file.data().begin(), file.data().end()};
}

/// Paints the dialog once it runs, and closes it when `isComplete` holds.
void CloseWhenShown(QDialog& dialog, std::function<bool()> isComplete) {
    QTimer::singleShot(0, &dialog, [&dialog, isComplete] {
        dialog.grab();
        while (!isComplete()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        dialog.reject();
    });
}

void ReportPictureChooser() {
    choosers::TestHost host;
    const Bytes photo = EncodedArtwork({1024, 768}, "JPEG");
    for (int i = 0; i < 500; ++i) {
        host.school.Put(Format("LIB/P%03d.JPG", i), photo);
    }
    const auto open = [&] {
        choosers::CPictureChooserDlg chooser(host, nullptr, choosers::CPictureChooserDlg::Mode::Picture);
        const auto& list = kit::Control<choosers::CThumbListBox>(chooser, "ファイル");
        CloseWhenShown(chooser, [&] { return !list.IsLoading(); });
        chooser.Run();
        bench::Require(list.count() == 500, "listing the pictures");
    };
    bench::Report("Picture chooser shows a folder of 500 pictures", bench::Milliseconds(open, kRuns), 200, "ms");
}

void ReportPageList() {
    kit::NoteBuilder note;
    note.Drawing(EncodedArtwork({kPageWidth, kPageHeight}, "PNG"));
    for (int i = 0; i < 5; ++i) {
        note.Picture(EncodedArtwork({100, 100}, "PNG"));
    }
    note.Text(Join(std::vector<Sjis>(24, "校庭で朝顔の葉と花を観察して、気づいたことを話し合いました。"), {}));

    const CMessageCatalog words;
    const editor::Messages messages(words, {});
    const auto open = [&] {
        page::PageRenderer renderer;
        int rendered = 0;
        editor::CPageListDlg list(messages, {.pageCount = 99, .currentPage = 50, .threeRows = true}, [&](int) {
            ++rendered;
            return renderer.Render(note.Page(), {}).image;
        });
        CloseWhenShown(list, [&] { return rendered >= 9; });
        list.Run();
    };
    bench::Report("Page list of 99 full pages opens", bench::Milliseconds(open, kRuns), 1000, "ms");
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const kit::TestPc pc;
    const desktop::Application application(argc, argv, "KRWRITE");
    ReportPictureChooser();
    ReportPageList();
    return 0;
}
