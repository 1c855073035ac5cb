#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include <map>

#include "desktop/image_workers.h"
#include "kit/failing_memory.h"
#include "kit/note_builder.h"
#include "kit/qt/sample_pictures.h"
#include "page/picture_painter.h"
#include "page/renderer.h"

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

/// As a program started with little room to spare: some of the kept threads cannot start, and Qt still counts each of
/// them as busy for good, or none start. A large picture drawn later, with room for it, is drawn all the same.
void DrawsALargePictureWhereWorkersDidNotStart(std::size_t room) {
    QThreadPool::globalInstance()->setMaxThreadCount(8);
    {
        const kit::ShortAddressSpace shortOfMemory(room);
        KeepImageWorkers();
    }
    QImage picture(3000, 3000, QImage::Format_ARGB32);
    picture.fill(QColor(255, 0, 0, 128));
    QImage page(1500, 1500, QImage::Format_RGB32);
    page.fill(Qt::white);
    ::alarm(kDeadlineSeconds);
    {
        QPainter painter(&page);
        page::DrawStretched(painter, picture, page.rect());
    }
    ::alarm(0);
    EXPECT_NEAR(page.pixelColor(750, 750).green(), 127, 2) << "the picture is not drawn";
    std::exit(testing::Test::HasFailure() ? 1 : 0);
}

/// A page of a picture decoded before, as the viewer has them, with room for the page but not for the picture in
/// colours with transparency: Qt gives a null image for it, which a painter draws as nothing.
void TellsAPictureWithoutRoomToShrinkIt() {
    KeepImageWorkers();
    kit::NoteBuilder note;
    note.Picture(kit::SolidPng(8, 8, Qt::red), 600, 380);
    std::map<std::uint64_t, pictures::Picture> decoded;
    for (const NoteItem& item : note.Page().items) {
        if (const auto* object = std::get_if<NoteObject>(&item)) {
            pictures::Picture& picture = decoded[object->file.Offset()];
            picture.dib = pictures::Dib::Create({3000, 3000}, 8);
            picture.transparency = {pictures::Transparency::Mode::KeyColor, 0};
            picture.screen = picture.dib.Size();
        }
    }
    ASSERT_EQ(decoded.size(), 1u);
    page::RenderedPage rendered;
    {
        // The page at four times takes 16 MB, its fonts some more, the picture's colours 36 MB.
        const kit::ShortAddressSpace shortOfMemory(std::size_t{26} << 20);
        rendered = page::PageRenderer().Render(note.Page(), {.scale = 4, .pictures = &decoded});
    }
    EXPECT_FALSE(rendered.image.isNull()) << "no room for the page";
    EXPECT_EQ(rendered.fault, page::RenderFault::NoMemory) << "the picture is left out unseen";
    std::exit(testing::Test::HasFailure() ? 1 : 0);
}

TEST(ImageWorkers, ALargePictureIsDrawnWhereNoNewThreadCanStartAndOneWithoutRoomToShrinkItIsTold) {
    if (!kit::ShortAddressSpace::kWorks) {
        GTEST_SKIP() << "a sanitizer cannot run short of address space";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(DrawsALargePictureWithoutRoomForNewThreads(), testing::ExitedWithCode(0), "") << "drawn";
    EXPECT_EXIT(TellsAPictureWithoutRoomToShrinkIt(), testing::ExitedWithCode(0), "") << "told";
    // Room for the stacks of one or two threads of the eight, and for none.
    for (const std::size_t room : {std::size_t{3} << 20, std::size_t{0}}) {
        EXPECT_EXIT(DrawsALargePictureWhereWorkersDidNotStart(room), testing::ExitedWithCode(0), "") << room;
    }
}

}  // namespace
}  // namespace kuralim::desktop
