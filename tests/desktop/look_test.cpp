#include "desktop/look.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QRegularExpression>
#include <QResource>

#include "desktop/picture_fit.h"

namespace kuralim::desktop {
namespace {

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
        EXPECT_EQ(drawn, RenderSvg(renderer, pixels)) << path.toStdString();
        ++count;
    }
    EXPECT_GT(count, 0);
}

TEST(PrerenderedPicturesTest, GiveTheSamePixmapsAsDrawingAtEveryScale) {
    for (const QSize size : {QSize(32, 32), QSize(30, 30), QSize(27, 27)}) {
        const QImage shown = PicturePixmap("common/finish", size).toImage();
        QSvgRenderer renderer(QString(":/common/finish.svg"));
        EXPECT_EQ(shown, RenderSvg(renderer, shown.size())) << size.width();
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
        DrawSvg(painter, renderer, area);
        painter.end();
        const QImage shown = PictureWidget(area).grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), expected.size());
        // Blending a finished picture rounds a little differently from blending each stroke.
        EXPECT_LE(LargestDifference(shown, expected), 2) << area.x() << " " << area.width();
    }
}

}  // namespace
}  // namespace kuralim::desktop
