#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <memory>

#include "base/format.h"
#include "choosers/thumbnail_list.h"
#include "kit/places.h"
#include "kit/qt/widgets.h"
#include "pictures/qt_text.h"

namespace kuralim::choosers {
namespace {

/// A folder of many pictures, read a page at a time as the list scrolls through it: each picture reaches its own cell,
/// and the list can go while its readers are still busy.
TEST(ThumbnailList, HandsEachPictureToItsCellAndGoesWhileReading) {
    constexpr int kPictures = 90;
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    const kit::ScratchFolder folder;
    std::vector<FolderEntry> entries;
    for (int i = 0; i < kPictures; ++i) {
        QImage picture(200, 120, QImage::Format_RGB32);
        picture.fill(colours[i % 3]);
        const Path file = folder / Format("P%02d.PNG", i);
        ASSERT_TRUE(picture.save(ToQtPath(file)));
        entries.push_back({FolderEntry::Kind::File, ToQt(file.Name()), file});
    }
    auto list = std::make_unique<CThumbListBox>("ファイル");
    list->SetEntries(entries);
    for (int row = 0; row < kPictures; row += 9) {
        list->scrollToItem(list->item(row), QAbstractItemView::PositionAtTop);
        list->viewport()->grab();
        // The window thread keeps busy, as while it paints: then only the hand-over orders a cell before its use.
        const QDeadlineTimer patience(30'000);
        while (list->IsLoading() && !patience.hasExpired()) {
            QCoreApplication::processEvents();
        }
        ASSERT_FALSE(list->IsLoading()) << row;
        const QImage shown = list->viewport()->grab().toImage();
        EXPECT_EQ(shown.pixelColor(list->visualItemRect(list->item(row)).center()), colours[row % 3]) << row;
    }

    list->SetEntries(entries);
    list->viewport()->grab();
    ASSERT_TRUE(list->IsLoading());
    list.reset();
    // What the readers handed back last must not reach the list that has gone.
    QCoreApplication::processEvents();
}

/// Three by three a page in any room: the cells shrink on a small screen and keep their size on a large one.
TEST(ThumbnailList, ShowsNineCellsAPageInTheRoomItHas) {
    const kit::ScratchFolder folder;
    std::vector<FolderEntry> entries;
    for (int i = 0; i < 500; ++i) {
        const Path file = folder / Format("P%03d.PNG", i);
        entries.push_back({FolderEntry::Kind::File, ToQt(file.Name()), file});
    }
    for (const QSize room : {QSize(560, 330), QSize(760, 440), QSize(1240, 900)}) {
        CThumbListBox list("ファイル");
        list.SetEntries(entries);
        list.FitInto(room);
        EXPECT_EQ(list.size().boundedTo(room), list.size()) << room.width();
        list.resize(list.size());
        list.viewport()->grab();
        int whole = 0;
        for (int row = 0; row < 12; ++row) {
            whole += list.viewport()->rect().contains(list.visualItemRect(list.item(row))) ? 1 : 0;
        }
        EXPECT_EQ(whole, 9) << room.width();
        EXPECT_EQ(list.visualItemRect(list.item(3)).top(), list.visualItemRect(list.item(0)).bottom() + 1);
        // The name below the picture needs its line.
        EXPECT_GE(list.CellSize().height(), list.fontMetrics().height() + 40) << room.width();
        EXPECT_LE(list.CellSize().width(), 168);
    }
}

}  // namespace
}  // namespace kuralim::choosers
