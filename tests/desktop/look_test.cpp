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

}  // namespace
}  // namespace kuralim::desktop
