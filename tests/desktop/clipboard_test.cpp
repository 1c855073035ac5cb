#include "desktop/clipboard.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>

#include "kit/places.h"

namespace kuralim::desktop {
namespace {

TEST(Clipboard, HoldsAllFormatsAndOutlivesItsProgram) {
    const kit::TestPc pc;
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const auto expectAll = [&] {
        EXPECT_EQ(ClipboardText(), "表\r\nソ");
        EXPECT_EQ(ClipboardPicture(), picture);
        EXPECT_EQ(ClipboardStyledText(), (Bytes{1, 0, 2}));
    };
    PutOnClipboard({"表\r\nソ", picture, {1, 0, 2}});
    EXPECT_EQ(QApplication::clipboard()->text(), "表\nソ");
    expectAll();

    QMetaObject::invokeMethod(qApp, "aboutToQuit");
    QApplication::clipboard()->clear();
    expectAll();

    QApplication::clipboard()->setText("another program");
    EXPECT_FALSE(ClipboardHasPicture() || ClipboardHasStyledText());
}

}  // namespace
}  // namespace kuralim::desktop
