#include "desktop/mascot_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

#include "kit/qt/dialog_driver.h"
#include "kit/qt/widgets.h"

namespace kuralim::desktop {
namespace {

class MascotBoxTest : public testing::Test {
protected:
    MascotBoxTest() {
        box.AddButton("はい", 10);
        box.AddButton("やめる", 20);
    }

    MascotBox box{nullptr, "確認", "\n『<b>発表</b>』\nをすてます。いいよね？"};
    kit::DialogDriver dialogs;
};

TEST_F(MascotBoxTest, GivesTheButtonsResultAndWhetherCtrlWasHeld) {
    dialogs.Answer("確認", "<b>発表</b>", "やめる");
    EXPECT_EQ(box.Run(), 20);
    EXPECT_FALSE(box.CtrlHeld());

    dialogs.Work("確認", [](QWidget& dialog) { kit::Click(dialog, "はい", Qt::ControlModifier); });
    EXPECT_EQ(box.Run(), 10);
    EXPECT_TRUE(box.CtrlHeld());

    dialogs.Answer("確認", "");
    EXPECT_EQ(box.Run(), kBoxCancel);
}

TEST_F(MascotBoxTest, CanIgnoreEscapeAndAHeldEnterKey) {
    box.SetEscapeResult(std::nullopt);
    box.IgnoreHeldEnter();
    dialogs.Work("確認", [](QWidget& dialog) {
        QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
        QApplication::sendEvent(&kit::Control(dialog, "はい"), &held);
        kit::PressKey(dialog, Qt::Key_Escape);
        dialog.close();
        EXPECT_TRUE(dialog.isVisible());
        kit::PressKey(dialog, Qt::Key_Return, Qt::ControlModifier);
    });
    EXPECT_EQ(box.Run(), 10);
}

TEST_F(MascotBoxTest, GrowsSoThatNoTextIsCut) {
    box.SetHeading("コンピュータから先生へ：");
    box.SetText(QString("メモリが足りないため、ノートを開けませんでした。").repeated(5));
    box.SetDetail("コンピュータから管理者へ：", QString("一時保存領域が不足しています。").repeated(6));
    box.SetHint("ヒント");
    dialogs.Work("確認", [](QWidget& dialog) {
        kit::SaveScreenshot(dialog, "mascot-box");
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        }
        EXPECT_LE(dialog.width(), 680);
        kit::Click(dialog, "はい");
    });
    box.Run();
}

TEST(MascotBoxOnASmallScreen, ScrollsATextTooLongForItAndKeepsTheButtonsOnIt) {
    MascotBox box(nullptr, "確認", QString("消された掲示板は、もとにもどせません。\n").repeated(60));
    box.AddButton("はい", kBoxOk);
    kit::DialogDriver dialogs;
    dialogs.Work("確認", [](QWidget& dialog) {
        const QSize screen = dialog.screen()->availableSize();
        EXPECT_LE(dialog.height(), screen.height());
        QWidget& button = kit::Control(dialog, "はい");
        EXPECT_TRUE(dialog.rect().contains(QRect(button.mapTo(&dialog, QPoint()), button.size())));
        kit::Click(dialog, "はい");
    });
    EXPECT_EQ(box.Run(), kBoxOk);
}

TEST(MascotNotice, EndsByItself) {
    MascotBox notice(nullptr, "確認", "すてました。");
    notice.CloseAfter(std::chrono::milliseconds(1));
    EXPECT_EQ(notice.Run(), kBoxCancel);
}

}  // namespace
}  // namespace kuralim::desktop
