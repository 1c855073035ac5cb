#include "paint/raster/gradation.h"

#include "kit/run_of_its_own.h"
#include "paint/raster/strokes.h"
#include "paint_fixture.h"

namespace kuralim::paint {
namespace {

using pictures::MakePixel;
using Shape = CGradationFill::Shape;

constexpr Pixel kUnpainted = 0xFF010203;

QImage Filled(QSize size, int preset, Shape shape = Shape::Rectangle) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(kUnpainted);
    CGradationFill::Fill(image, image.rect(), preset, shape);
    return image;
}

TEST(Gradation, BandsTakeTheirExactColours) {
    const QImage rainbow = Filled({29, 1}, 16);
    EXPECT_EQ(rainbow.pixel(3, 0), MakePixel(252, 47, 0));
    EXPECT_EQ(pictures::RedOf(rainbow.pixel(16, 0)), 252);
    EXPECT_EQ(rainbow.pixel(17, 0), MakePixel(251, 240, 0));
    EXPECT_EQ(rainbow.pixel(28, 0), MakePixel(28, 253, 0));

    const auto wedges = FindGradationPreset(39)->BandColors(360);
    EXPECT_EQ(wedges[179], MakePixel(4, 4, 255));
    EXPECT_EQ(wedges[180], MakePixel(2, 2, 255));
    // Opposite the first wedge, which points up and 20 degrees to the left, lie the darkest.
    EXPECT_LT(pictures::RedOf(Filled({200, 200}, 39).pixel(156 + 20, 120 + 55)), 8);

    const QImage rings = Filled({40, 40}, 36);
    EXPECT_EQ(rings.pixel(39, 39), MakePixel(253, 3, 171));
    EXPECT_EQ(rings.pixel(0, 0), MakePixel(253, 253, 76));
    EXPECT_EQ(Filled({1, 1}, 15).pixel(0, 0), kUnpainted);
}

TEST(Gradation, EveryPresetCoversItsShapeAtAnySizeAndNothingElse) {
    for (int preset = kFirstGradation; preset < kFirstGradation + kGradationCount; ++preset) {
        for (const QSize size : {QSize(1, 1), QSize(2, 90), QSize(90, 1), QSize(57, 31), QSize(3, 1200)}) {
            SCOPED_TRACE(testing::Message() << preset << ": " << size.width() << "x" << size.height());
            EXPECT_EQ(BoundsOfColor(Filled(size, preset), kUnpainted), QRect());
            EXPECT_NE(Filled(size, preset, Shape::Ellipse).pixel(size.width() / 2, size.height() / 2), kUnpainted);
        }
        EXPECT_EQ(Filled({30, 30}, preset, Shape::Ellipse).pixel(0, 0), kUnpainted);
    }
}

TEST(Gradation, AFillNeverLeaksThroughAThinOutline) {
    for (int width = 3; width < 60; width += 3) {
        for (int height = 3; height < 60; height += 7) {
            QImage image(64, 64, QImage::Format_RGB32);
            image.fill(kPaper);
            const QRect box(1, 1, width, height);
            DrawEllipse(image, box, {});
            ASSERT_EQ(BoundsOfColor(image, kInk), box);
            const QRect filled = CGradationFill::Fill(image, {box.center(), box.center()}, 22, Shape::Outline);
            EXPECT_TRUE(box.contains(filled)) << width << "x" << height;
        }
    }
}

void PaintsTheSameWhereNoThreadCanStart() {
    // Tall enough to be painted in bands by as many threads as the machine has.
    const QImage withThreads = Filled({300, 3000}, 36, Shape::Ellipse);
    QImage here(withThreads.size(), QImage::Format_RGB32);
    here.fill(kUnpainted);
    {
        const kit::NoRoomForThreads noRoom;
        CGradationFill::Fill(here, here.rect(), 36, Shape::Ellipse);
    }
    EXPECT_TRUE(here == withThreads);
}

TEST(Gradation, BandsWhoseThreadCannotStartArePaintedOnTheCallersThreadAlike) {
    kit::InARunShortOfAddressSpace(PaintsTheSameWhereNoThreadCanStart);
}

}  // namespace
}  // namespace kuralim::paint
