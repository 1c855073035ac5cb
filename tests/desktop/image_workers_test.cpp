#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>

#include "desktop/image_workers.h"
#include "kit/failing_memory.h"
#include "page/picture_painter.h"

namespace kuralim::desktop {
namespace {

/// Far beyond the second or so that the drawing takes on a loaded machine; a hang waits for ever.
constexpr unsigned kDeadlineSeconds = 120;

/// Qt shrinks and converts a large picture in parts on its pool's threads, and waits for every part. With room for
/// the pictures but not for the stacks of the threads that Qt would start, once the threads are kept as every program
/// keeps them from its start.
void DrawsALargePictureWithoutRoomForNewThreads() {
    KeepImageWorkers();
    QImage picture(3000, 3000, QImage::Format_ARGB32);
    picture.fill(QColor(255, 0, 0, 128));
    QImage page(1500, 1500, QImage::Format_RGB32);
    page.fill(Qt::white);
    ::alarm(kDeadlineSeconds);
    {
        // The picture's conversion takes 36 MB, its shrunk copy and the blending 9 MB each; the stacks of threads
        // started now would take 8 MB each, for as many as the PC has cores.
        const kit::ShortAddressSpace shortOfMemory(std::size_t{64} << 20);
        QPainter painter(&page);
        page::DrawStretched(painter, picture, page.rect());
    }
    ::alarm(0);
    EXPECT_EQ(page.pixelColor(750, 750).red(), 255);
    EXPECT_NEAR(page.pixelColor(750, 750).green(), 127, 2) << "the picture is not drawn";
    std::exit(testing::Test::HasFailure() ? 1 : 0);
}

TEST(ImageWorkers, ALargePictureIsDrawnWhereNoNewThreadCanStart) {
    if (!kit::ShortAddressSpace::kWorks) {
        GTEST_SKIP() << "a sanitizer cannot run short of address space";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(DrawsALargePictureWithoutRoomForNewThreads(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kuralim::desktop
