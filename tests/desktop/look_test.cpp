#include "desktop/look.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QResource>
#include <QSvgRenderer>

#include "kit/qt/widgets.h"
#include "pictures/picture_fit/picture_fit.h"

namespace kuralim::desktop {
namespace {

QStringList PicturesIn(const QString& folder) {
    QStringList names;
    QDirIterator files(folder, {"*.svg"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        names << files.next();
    }
    names.sort();
    return names;
}

/// The share of its area that the picture covers, drawn with its shorter side that long.
double Coverage(const QString& name, int side) {
    const QSizeF box = QSvgRenderer(name).viewBoxF().size();
    QImage image(box.scaled(side, side, Qt::KeepAspectRatioByExpanding).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    DrawPicture(painter, name, image.rect());
    painter.end();
    int covered = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            covered += qAlpha(image.pixel(x, y)) > 64 ? 1 : 0;
        }
    }
    return static_cast<double>(covered) / (image.width() * image.height());
}

QStringList& SvgWarnings() {
    static QStringList warnings;
    return warnings;
}

TEST(Look, EveryPictureIsPlainSvgTinyAndShowsAtSmallSizes) {
    const QStringList pictures = PicturesIn(":/");
    ASSERT_GT(pictures.size(), 100);
    // Qt reports what it cannot draw only as a warning, and then leaves that part out.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& message) {
            if (QByteArray(context.category).startsWith("qt.svg")) {
                SvgWarnings() << message;
            }
        });
    const QRegularExpression unsupported("<(clipPath|mask|filter|style|text|image)\\b|Gradient");
    for (const QString& name : pictures) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_FALSE(unsupported.match(QString::fromUtf8(file.readAll())).hasMatch()) << name.toStdString();
        SvgWarnings().clear();
        EXPECT_TRUE(QSvgRenderer(name).isValid()) << name.toStdString();
        // Cursors and the marks of the style sheet are thin by nature.
        const double least = name.contains("cursors") || name.startsWith(":/style") ? 0 : 0.05;
        EXPECT_GT(Coverage(name, 24), least) << name.toStdString();
        EXPECT_TRUE(SvgWarnings().isEmpty()) << name.toStdString() << ": " << SvgWarnings().join(' ').toStdString();
    }
    qInstallMessageHandler(previous);
}

int Opacity(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage();
    int total = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            total += qAlpha(image.pixel(x, y));
        }
    }
    return total;
}

// The sheet puts the palette, the mascot, the shared pictures and the buttons side by side, for a look at them all.
TEST(Look, DisabledButtonsShowTheirPictureFaded) {
    QDialog sheet;
    auto* layout = new QVBoxLayout(&sheet);
    auto* swatches = new QHBoxLayout;
    const std::pair<const char*, QColor> palette[] = {
        {"paper", colour::kPaper},   {"ink", colour::kInk},   {"cream", colour::kCream},   {"line", colour::kLine},
        {"accent", colour::kAccent}, {"teal", colour::kTeal}, {"orange", colour::kOrange}, {"yellow", colour::kYellow},
        {"red", colour::kRed},       {"pink", colour::kPink}, {"green", colour::kGreen},   {"leaf", colour::kLeaf},
        {"blue", colour::kBlue},     {"sky", colour::kSky},   {"violet", colour::kViolet}, {"grey", colour::kGrey},
    };
    for (const auto& [name, colour] : palette) {
        auto* swatch = new QLabel(name);
        swatch->setAlignment(Qt::AlignCenter);
        swatch->setFixedSize(56, 32);
        swatch->setStyleSheet(QString("background: %1; color: %2; border: 1px solid #4A3B32")
                                  .arg(colour.name(), colour.lightness() < 128 ? "white" : "#4A3B32"));
        swatches->addWidget(swatch);
    }
    layout->addLayout(swatches);

    const auto addPictures = [layout](const QString& folder, int side, int columns) {
        auto* grid = new QGridLayout;
        const QStringList pictures = PicturesIn(folder);
        for (int i = 0; i < pictures.size(); ++i) {
            auto* cell = new QVBoxLayout;
            cell->addWidget(PictureLabel(pictures[i], {side, side}), 0, Qt::AlignCenter);
            cell->addWidget(TextLabel(QFileInfo(pictures[i]).baseName(), TextRole::Small), 0, Qt::AlignCenter);
            grid->addLayout(cell, i / columns, i % columns);
        }
        layout->addLayout(grid);
    };
    addPictures(":/mascot", 72, 11);
    addPictures(":/common", 32, 16);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new PictureButton("ノートを書こう", "common/write", PictureButton::Layout::Above));
    buttons->addWidget(new PictureButton("送る", "common/send"));
    buttons->addWidget(new PictureButton("さがす", "common/search", PictureButton::Layout::PictureOnly));
    auto* disabled = new PictureButton("消す", "common/trash");
    disabled->setEnabled(false);
    buttons->addWidget(disabled);
    buttons->addStretch();
    layout->addLayout(buttons);
    AddDialogButtons(sheet, *layout, "はい");
    sheet.show();
    kit::SaveScreenshot(sheet, "look-sheet");

    const QIcon icon = disabled->icon();
    const int normal = Opacity(icon.pixmap({24, 24}, QIcon::Normal));
    EXPECT_GT(normal, 0);
    EXPECT_LT(Opacity(icon.pixmap({24, 24}, QIcon::Disabled)), normal / 2);
    EXPECT_EQ(Opacity(icon.pixmap({24, 24}, QIcon::Disabled, QIcon::On)), normal) << "the current mode stands out";
}

// A picture drawn in advance from an older SVG would show the old picture.
TEST(PrerenderedPicturesTest, MatchTheirSvg) {
    const QRegularExpression pattern(R"(^:/prerendered/(.+)@(\d+)x(\d+)\.argb$)");
    int count = 0;
    for (QDirIterator files(":/prerendered", QDirIterator::Subdirectories); files.hasNext();) {
        const QString path = files.next();
        const QRegularExpressionMatch match = pattern.match(path);
        if (!files.fileInfo().isFile()) {
            continue;
        }
        ASSERT_TRUE(match.hasMatch()) << path.toStdString();
        const QSize pixels(match.captured(2).toInt(), match.captured(3).toInt());
        QSvgRenderer renderer(":/" + match.captured(1) + ".svg");
        ASSERT_TRUE(renderer.isValid()) << path.toStdString();
        const QByteArray rows = QResource(path).uncompressedData();
        ASSERT_EQ(rows.size(), pixels.width() * pixels.height() * 4) << path.toStdString();
        const QImage drawn(reinterpret_cast<const uchar*>(rows.constData()), pixels.width(), pixels.height(),
                           QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(drawn, pictures::RenderSvg(renderer, pixels)) << path.toStdString();
        ++count;
    }
    EXPECT_GT(count, 0);
}

TEST(PrerenderedPicturesTest, GiveTheSamePixmapsAsDrawingAtEveryScale) {
    for (const QSize size : {QSize(32, 32), QSize(30, 30), QSize(27, 27)}) {
        const QImage shown = PicturePixmap("common/finish", size).toImage();
        QSvgRenderer renderer(QString(":/common/finish.svg"));
        EXPECT_EQ(shown, pictures::RenderSvg(renderer, shown.size())) << size.width();
    }
}

/// Paints a picture the way the client's menu does, into an area that may fall between pixels.
class PictureWidget : public QWidget {
public:
    explicit PictureWidget(QRectF area) : m_area(area) { resize(80, 80); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), colour::kCream);
        DrawPicture(painter, "common/note", m_area);
    }

private:
    QRectF m_area;
};

int LargestDifference(const QImage& left, const QImage& right) {
    int largest = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb a = left.pixel(x, y);
            const QRgb b = right.pixel(x, y);
            largest = std::max(
                {largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
        }
    }
    return largest;
}

// Whether from a cached pixmap or from the SVG, a window shows the picture in the same place and size.
TEST(DrawPictureTest, LooksOnAWindowAsDrawnFromSvg) {
    for (const QRectF area : {QRectF(5, 7, 52, 52), QRectF(5, 7, 60, 44), QRectF(5.5, 7.25, 52, 52)}) {
        QImage expected(80, 80, QImage::Format_RGB32);
        expected.fill(colour::kCream);
        QPainter painter(&expected);
        QSvgRenderer renderer(QString(":/common/note.svg"));
        pictures::DrawSvg(painter, renderer, area);
        painter.end();
        const QImage shown = PictureWidget(area).grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), expected.size());
        // Blending a finished picture rounds a little differently from blending each stroke.
        EXPECT_LE(LargestDifference(shown, expected), 2) << area.x() << " " << area.width();
    }
}

}  // namespace
}  // namespace kuralim::desktop
