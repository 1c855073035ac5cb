#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>

#include "desktop/application.h"
#include "kit/figures.h"
#include "kit/paint/paint_board.h"
#include "kit/places.h"
#include "paint/raster/gradation.h"
#include "pictures/drawing.h"

using namespace kuralim;
using namespace kuralim::paint;

namespace {

constexpr int kMoves = 41;
constexpr double kZoom = 1.5;

/// Confirms the set-up dialog that opens next, with a text if it asks for one.
void ConfirmNextDialog() {
    QTimer::singleShot(0, [] {
        if (auto* dialog = dynamic_cast<QDialog*>(QApplication::activeModalWidget())) {
            if (auto* edit = dialog->findChild<QPlainTextEdit*>()) {
                edit->setPlainText("あさがおのかんさつ\n７月３日　はれ");
            }
            dialog->accept();
        }
    });
}

/// A large half-transparent picture serves as stamp and as graph paper.
void PreparePictures(kit::PaintBoard& board, const kit::TestPc& pc) {
    pictures::Dib dib = pictures::Dib::Create({598, 375}, 32);
    std::ranges::fill(dib.Pixels(), pictures::MakePixel(200, 30, 90, 128));
    pictures::PngWriteOptions options;
    options.alpha = true;
    board.choice = {PictureChoice::Kind::File, pc.home.Put("PICTURE.PNG", pictures::EncodePng(dib, options).value())};
    bench::Require(board.Settings().Set(kSettingsSection, "GraphPath", pc.home.Root().Text()).Ok(), "settings");
}

/// The slowest tool's median, for a move that spans nearly the whole window and is then painted.
double SlowestMove(const PaintOptions& options, double zoom) {
    const kit::TestPc pc;
    kit::PaintBoard board(options);
    PreparePictures(board, pc);
    board.mapping.zoom = zoom;
    board.setFixedSize(QSize(618, 395) * kZoom);
    board.show();
    board.canvas.Create();
    double slowest = 0;
    for (int tool = 0; tool < kToolCount; ++tool) {
        ConfirmNextDialog();
        bench::Require(board.canvas.SelectTool(static_cast<ToolId>(tool)), "choosing a tool");
        board.canvas.OnLButtonDown({5, 5});
        int move = 0;
        const auto moveAndPaint = [&] {
            board.canvas.OnMouseMove(++move % 2 == 0 ? QPoint(10, 10) : QPoint(900, 570));
            QApplication::processEvents();
        };
        slowest = std::max(slowest, bench::Milliseconds(moveAndPaint, kMoves));
        board.canvas.OnButtonUp();
    }
    return slowest;
}

double SlowestFill(QSize size) {
    QImage page(size, QImage::Format_RGB32);
    const auto timed = [&](const std::function<void()>& fill) {
        const auto fillBlankPage = [&] {
            page.fill(Qt::white);
            fill();
        };
        return bench::Milliseconds(fillBlankPage, 5);
    };
    double slowest = timed([&] {
        FillArea(page, OutlineRegion(page, {size.width() / 2, size.height() / 2}), pictures::kBlack);
    });
    for (int preset = kFirstGradation; preset < kFirstGradation + kGradationCount; ++preset) {
        for (const auto shape : {CGradationFill::Shape::Outline, CGradationFill::Shape::Ellipse}) {
            slowest = std::max(slowest, timed([&] { CGradationFill::Fill(page, page.rect(), preset, shape); }));
        }
    }
    return slowest;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QApplication application(argc, argv);
    desktop::SetUpDesktop();
    bench::Report("Pointer move of the slowest paint tool, page at zoom 1.5", SlowestMove({}, kZoom), 8, "ms");
    bench::Report("The same on 1565 x 1112 pixels", SlowestMove(PaintOptions::ForClient(), 1), 8, "ms");
    bench::Report("Slowest flood or gradation fill of the page", SlowestFill(PaintOptions().size), 16, "ms");
    bench::Report("The same on 1565 x 1112 pixels", SlowestFill(PaintOptions::ForClient().size), 16, "ms");
}
