#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <random>

#include "kit/figures.h"
#include "kit/gif_builder.h"
#include "pictures/bmp.h"
#include "pictures/color_reduction.h"
#include "pictures/drawing.h"
#include "pictures/picture.h"
#include "pictures/png.h"

using namespace kuralim;
using namespace kuralim::pictures;

namespace {

constexpr QSize kMapSize{1565, 1112};
constexpr int kRuns = 9;

/// Smooth colours with grain, like a scanned map.
Dib MakePhotograph() {
    Dib dib = Dib::Create(kMapSize, 24);
    std::minstd_rand random(1);
    for (int y = 0; y < dib.Height(); ++y) {
        for (int x = 0; x < dib.Width(); ++x) {
            dib.PixelRow(y)[x] = MakePixel(x / 7 + random() % 16, y / 5 + random() % 16, (x + y) / 12 + random() % 16);
        }
    }
    return dib;
}

void ReportDecoding(const std::string& name, const Bytes& file) {
    const double own = bench::Milliseconds(
        [&] { bench::Require(DecodePicture(file).picture.dib.Size() == kMapSize, "decoding " + name); }, kRuns);
    const double qt = bench::Milliseconds(
        [&] { bench::Require(QImage::fromData(file.data(), file.size()).size() == kMapSize, "Qt decoding"); }, kRuns);
    bench::ReportAgainst("Decode a 1565 x 1112 " + name, own, 1.3, "QImage::fromData", qt, "ms");
}

/// The map saved again after a band of a gradation, against learning its palette afresh as every save once did.
void ReportQuantisingAgain(const Dib& saved) {
    QImage board = ToImage(saved).convertToFormat(QImage::Format_RGB32);
    const QRect band(600, 400, 120, 40);
    QLinearGradient gradation(band.topLeft(), band.bottomRight());
    gradation.setColorAt(0, Qt::yellow);
    gradation.setColorAt(1, Qt::magenta);
    QPainter(&board).fillRect(band, gradation);
    const Dib drawn = DibFromDC(board);
    const std::vector<Color> kept{0x0000FF, 0xFF0000, kBlack, kWhite};
    const double afresh = bench::Milliseconds([&] { CColorQuantizer().Quantize(drawn, nullptr, kept); }, 3);
    const double again =
        bench::Milliseconds([&] { CColorQuantizer().Quantize(drawn, nullptr, kept, saved.Palette()); }, 3);
    bench::ReportAgainst("Quantise the map saved again after a stroke", again, 1.2, "learned afresh", afresh, "ms");
}

/// The worst the map's reduction meets: a drawing of few colours, and a photograph of tens of thousands stamped over
/// nearly half of it, whose colours come in no order.
void ReportQuantisingAStampedPhotograph(const Dib& photograph) {
    constexpr int kDrawnColours = 40;
    std::vector<Pixel> drawnColours;
    for (int i = 0; i < kDrawnColours; ++i) {
        drawnColours.push_back(MakePixel(i * 6, 255 - i * 6, i * 37 % 256) | kOpaque);
    }
    Dib board = Dib::Create(kMapSize, 24);
    std::minstd_rand random(2);
    for (int y = 0; y < board.Height(); ++y) {
        for (int x = 0; x < board.Width(); ++x) {
            board.PixelRow(y)[x] = y < board.Height() * 52 / 100
                                       ? drawnColours[(x / 40 + y / 40) % kDrawnColours] & ~kOpaque
                                       : MakePixel(random() % 40 * 6, random() % 40 * 6, random() % 38 * 6);
        }
    }
    const std::vector<Color> kept{0x0000FF, 0xFF0000, kBlack, kWhite};
    const double learned = bench::Milliseconds([&] { CColorQuantizer().Quantize(photograph, nullptr, kept); }, 3);
    const double again =
        bench::Milliseconds([&] { CColorQuantizer().Quantize(board, nullptr, kept, drawnColours); }, 3);
    bench::ReportAgainst("Quantise the map saved again after half of it became a photograph", again, 1.2,
                         "learning a photograph", learned, "ms");
}

}  // namespace

int main(int argc, char** argv) {
    const QCoreApplication application(argc, argv);
    const Dib photograph = MakePhotograph();
    Dib reduced;
    const double quantising = bench::Milliseconds([&] { reduced = CColorQuantizer().Quantize(photograph); }, 3);
    bench::Report("Quantise 1565 x 1112 pixels", quantising, 500, "ms");
    const double roomy = bench::Milliseconds(
        [&] {
            CColorQuantizer quantizer;
            quantizer.KeepRoom(16);
            quantizer.Quantize(photograph);
        },
        3);
    bench::ReportAgainst("Quantise the map, leaving room for labels", roomy, 1.2, "filling every entry", quantising,
                         "ms");
    ReportQuantisingAgain(reduced);
    ReportQuantisingAStampedPhotograph(photograph);

    kit::GifImage image;
    image.width = kMapSize.width();
    image.height = kMapSize.height();
    image.indices = ToBytes(reduced.Indices());
    ReportDecoding("PNG", EncodePng(photograph).value());
    ReportDecoding("GIF", kit::BuildGif(image.width, image.height, reduced.Palette(), {image}));
    ReportDecoding("BMP", EncodeBmp(photograph));
}
