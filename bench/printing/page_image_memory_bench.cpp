#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "devices/printer.h"
#include "kit/failing_memory.h"
#include "kit/figures.h"
#include "kit/places.h"
#include "pictures/qt_text.h"

using namespace kuralim;

namespace {

constexpr int kPrinterDpi = 600;
constexpr int kSmallestWidth = 618;
constexpr int kLargestWidth = 4800;
constexpr int kWidthStepPercent = 107;
constexpr std::int64_t kSearchStep = 256 * 1024;

/// A page filled with a photograph, whose pixels compress least.
QImage PhotographPage(int width) {
    QImage image(width, width * 395 / 618, QImage::Format_RGB32);
    std::minstd_rand noise(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::generate(line, line + image.width(), [&noise] { return static_cast<QRgb>(noise()); });
    }
    return image;
}

/// Whether the page image goes into a job's document, drawn as both programs draw it, with `room` bytes of address
/// space beyond what the process has before: in a child, where a lack of memory ends nothing else. Qt's writer tells
/// some lacks only as a warning, and leaves the picture out.
bool TakesTheImage(const QImage& image, const Path& document, std::int64_t room) {
    const pid_t child = ::fork();
    if (child == 0) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setResolution(kPrinterDpi);
        printer.setOutputFileName(ToQtPath(document));
        QPainter painter;
        if (!painter.begin(&printer)) {
            ::_exit(2);
        }
        painter.setRenderHint(QPainter::LosslessImageRendering);
        const kit::ShortAddressSpace shortOfMemory(static_cast<std::size_t>(room));
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) { ::_exit(3); });
        try {
            painter.drawImage(QRect(QPoint(), image.size()), image);
        } catch (...) {
            ::_exit(4);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// The least address space in which the image goes in, to a step of the search.
std::int64_t MemoryTaken(const QImage& image, const Path& document) {
    std::int64_t enough = static_cast<std::int64_t>(2 * desktop::MemoryForImage(image));
    bench::Require(TakesTheImage(image, document, enough), "drawing a page image with twice the memory asked");
    std::int64_t tooLittle = 0;
    while (enough - tooLittle > kSearchStep) {
        const std::int64_t middle = (tooLittle + enough) / 2;
        (TakesTheImage(image, document, middle) ? enough : tooLittle) = middle;
    }
    return enough;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication application(argc, argv);
    const kit::ScratchFolder folder;
    double mostShare = 0;
    int sizes = 0;
    for (int width = kSmallestWidth; width <= kLargestWidth; width = width * kWidthStepPercent / 100, ++sizes) {
        const QImage page = PhotographPage(width);
        const double taken = static_cast<double>(MemoryTaken(page, folder / "JOB.pdf"));
        mostShare = std::max(mostShare, taken / static_cast<double>(desktop::MemoryForImage(page)));
    }
    bench::Report("A page image of photographs into a print job's document, at " + std::to_string(sizes) +
                      " sizes up to a whole A3 sheet: the most memory the writer takes beyond it, of what printing "
                      "asks for before",
                  100 * mostShare, 100, "%");
}
