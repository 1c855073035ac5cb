#include "desktop/clipboard.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>

#include "base/files.h"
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

// Another user who may write TEMP has made the folder of the kept copies first, or put a link to a folder of his
// there: what the program leaves is kept in a folder of this user's own instead, and nothing goes into his.
TEST(Clipboard, OutlivesItsProgramWhereAnotherUserHasTakenTheKeptCopiesPlaceAndNothingGoesIntoHis) {
    for (const bool asLink : {false, true}) {
        SCOPED_TRACE(asLink ? "a link" : "his folder that all may write");
        const kit::TestPc pc;
        const kit::ScratchFolder his;
        const std::optional<Path> planted = kit::TakePlaceAsAnotherUser(pc.temp / "clipboard", his.Root(), asLink);
        if (!planted) {
            continue;  // only root can
        }
        PutOnClipboard({"ノート", {}, {3}});
        QMetaObject::invokeMethod(qApp, "aboutToQuit");
        QApplication::clipboard()->clear();
        EXPECT_EQ(ClipboardText(), "ノート");
        EXPECT_EQ(ClipboardStyledText(), Bytes{3});
        EXPECT_THAT(ListFolder(*planted).ValueOr({}), testing::IsEmpty());
        ForgetCopies();
        EXPECT_FALSE(ClipboardHasText());
    }
}

}  // namespace
}  // namespace kuralim::desktop
