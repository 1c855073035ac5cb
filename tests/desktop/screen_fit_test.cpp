#include "desktop/screen_fit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QScreen>

#include "desktop/mascot_box.h"
#include "kit/qt/dialog_driver.h"
#include "kit/qt/widgets.h"

namespace kuralim::desktop {
namespace {

constexpr char kCaption[] = "まんなか";

class DialogPlacement : public testing::Test {
protected:
    DialogPlacement() {
        parent.setGeometry(60, 50, 520, 380);
        parent.show();
    }

    /// How far the middle of the dialog, as it is shown, lies from the middle of the parent's window.
    QPoint OffsetWhenShown(const std::function<void()>& show) {
        QPoint offset(1000, 1000);
        dialogs.Work(kCaption, [&](QWidget& dialog) {
            offset = dialog.frameGeometry().center() - parent.frameGeometry().center();
            dynamic_cast<QDialog&>(dialog).reject();
        });
        show();
        EXPECT_TRUE(dialogs.IsDone());
        return offset;
    }

    static bool IsCentred(QPoint offset) { return std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1; }

    QWidget parent;
    kit::DialogDriver dialogs;
};

TEST_F(DialogPlacement, EveryDialogWithAParentIsCentredOverItEachTimeItIsShown) {
    MascotBox box(&parent, kCaption, "\nまんなかに出るかな？\nどこに出るかな？");
    box.AddButton("はい", kBoxOk);
    QDialog plain(&parent);
    plain.setWindowTitle(kCaption);
    (new QVBoxLayout(&plain))->addWidget(new QLabel("ふつうのダイアログ", &plain));

    for (const QPoint parentAt : {QPoint(60, 50), QPoint(150, 90)}) {
        parent.move(parentAt);
        EXPECT_TRUE(IsCentred(OffsetWhenShown([&] { box.Run(); }))) << parentAt.x();
        EXPECT_TRUE(IsCentred(OffsetWhenShown([&] { plain.exec(); }))) << parentAt.x();
    }

    // A dialog that its program placed stays where it was put.
    plain.move(10, 20);
    QPoint at;
    dialogs.Work(kCaption, [&](QWidget& dialog) {
        at = dialog.pos();
        dynamic_cast<QDialog&>(dialog).reject();
    });
    plain.exec();
    EXPECT_EQ(at, QPoint(10, 20));
}

TEST_F(DialogPlacement, ADialogWithoutAParentIsCentredOverTheActiveWindowOrElseTheScreen) {
    QDialog lone;
    lone.setWindowTitle(kCaption);
    (new QVBoxLayout(&lone))->addWidget(new QLabel("親のないダイアログ", &lone));
    parent.activateWindow();
    ASSERT_TRUE(kit::ProcessEventsUntil([&] { return QApplication::activeWindow() == &parent; }));
    EXPECT_TRUE(IsCentred(OffsetWhenShown([&] { lone.exec(); })));

    parent.hide();
    QPoint offset(1000, 1000);
    dialogs.Work(kCaption, [&](QWidget& dialog) {
        offset = dialog.frameGeometry().center() - dialog.screen()->availableGeometry().center();
        dynamic_cast<QDialog&>(dialog).reject();
    });
    lone.exec();
    EXPECT_TRUE(IsCentred(offset)) << offset.x() << ", " << offset.y();
}

// A window not on the screen, not yet shown or minimised, gives no place to stand in the middle of.
TEST_F(DialogPlacement, ADialogOverAWindowNotOnTheScreenIsCentredOnTheScreen) {
    parent.hide();
    QWidget unseen;
    unseen.setGeometry(0, 0, 200, 150);
    QDialog over(&unseen);
    over.setWindowTitle(kCaption);
    (new QVBoxLayout(&over))->addWidget(new QLabel("見えない親", &over));
    const auto offsetWhenShown = [&] {
        QPoint offset(1000, 1000);
        dialogs.Work(kCaption, [&](QWidget& dialog) {
            offset = dialog.frameGeometry().center() - dialog.screen()->availableGeometry().center();
            dynamic_cast<QDialog&>(dialog).reject();
        });
        over.exec();
        return offset;
    };
    EXPECT_TRUE(IsCentred(offsetWhenShown())) << "not yet shown";
    unseen.showMinimized();
    EXPECT_TRUE(IsCentred(offsetWhenShown())) << "minimised";
}

// As Qt's print setup does when it shows its options.
TEST_F(DialogPlacement, AGrowingDialogStaysCentredUntilTheUserMovesIt) {
    QDialog growing(&parent);
    growing.setWindowTitle(kCaption);
    growing.resize(200, 100);
    growing.show();
    // Once it has settled where it was put.
    int turns = 0;
    ASSERT_TRUE(kit::ProcessEventsUntil([&] { return ++turns > 5; }));
    growing.resize(360, 260);
    EXPECT_TRUE(kit::ProcessEventsUntil(
        [&] { return IsCentred(growing.frameGeometry().center() - parent.frameGeometry().center()); }));

    growing.move(growing.pos() + QPoint(30, 0));
    const QPoint moved = growing.pos();
    growing.resize(300, 200);
    turns = 0;
    ASSERT_TRUE(kit::ProcessEventsUntil([&] { return ++turns > 5; }));
    EXPECT_EQ(growing.pos(), moved);
}

// As the background colour box, enlarged by its own button: its top stays, and its foot stays on the screen.
TEST_F(DialogPlacement, ADialogThatKeepsItsTopGrowsDownwardsAsFarAsTheScreenAllows) {
    QDialog growing(&parent);
    growing.setWindowTitle(kCaption);
    KeepTopAsItGrows(growing);
    growing.resize(200, 100);
    growing.show();
    int turns = 0;
    ASSERT_TRUE(kit::ProcessEventsUntil([&] { return ++turns > 5; }));
    const QPoint before = growing.pos();
    growing.resize(260, 180);
    turns = 0;
    ASSERT_TRUE(kit::ProcessEventsUntil([&] { return ++turns > 5; }));
    EXPECT_EQ(growing.pos(), before);

    const QRect screen = growing.screen()->availableGeometry();
    growing.resize(260, screen.height() - 20);
    EXPECT_TRUE(kit::ProcessEventsUntil([&] { return growing.frameGeometry().bottom() <= screen.bottom(); }));
    EXPECT_GE(growing.frameGeometry().top(), screen.top());
}

// As a progress window that says one more thing and is closed at once, before the event loop has run.
TEST_F(DialogPlacement, ADialogHiddenAsItGrowsIsCentredAgainWhenNextShown) {
    QDialog growing(&parent);
    growing.setWindowTitle(kCaption);
    growing.resize(200, 100);
    growing.show();
    int turns = 0;
    ASSERT_TRUE(kit::ProcessEventsUntil([&] { return ++turns > 5; }));
    growing.resize(360, 260);
    growing.hide();
    turns = 0;
    ASSERT_TRUE(kit::ProcessEventsUntil([&] { return ++turns > 5; }));
    parent.move(150, 90);
    EXPECT_TRUE(IsCentred(OffsetWhenShown([&] { growing.exec(); })));
}

TEST_F(DialogPlacement, ADialogLargerThanTheScreenIsShownWithinIt) {
    QDialog large(&parent);
    large.setWindowTitle(kCaption);
    const QSize screen = parent.screen()->availableGeometry().size();
    large.resize(screen + QSize(2, 50));
    QRect shown;
    dialogs.Work(kCaption, [&](QWidget& dialog) {
        shown = dialog.frameGeometry();
        dynamic_cast<QDialog&>(dialog).reject();
    });
    large.exec();
    EXPECT_TRUE(parent.screen()->availableGeometry().contains(shown)) << shown.width() << " x " << shown.height();
}

}  // namespace
}  // namespace kuralim::desktop
