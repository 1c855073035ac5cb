#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "kit/qt/dialog_driver.h"
#include "kit/qt/widgets.h"
#include "viewer/dialogs/jump_dialogs.h"
#include "viewer/dialogs/message_boxes.h"
#include "viewer/dialogs/tip_popup.h"
#include "viewer/frame/labels.h"

namespace kuralim::viewer {
namespace {

constexpr char kBox[] = "確認（かくにん）";
constexpr char kCloseOthers[] =
    "画面下のタスクバーに別のプログラムのボタンが表示されている場合はそれを選び、そのプログラムを終了させて下さい。\n"
    "そうすれば表示できるようになります。";

// MenuDispChange lets the youngest keep the reading in brackets; without it only adults lose it.
TEST(MessageBoxes, CaptionFollowsTheLevelAndMenuDispChange) {
    const struct {
        WordingLevel level;
        bool followsGrade;
        const char* caption;
    } cases[] = {
        {WordingLevel::Hiragana, true, kBox},    {WordingLevel::Elementary, true, "確認"},
        {WordingLevel::Adult, true, "確認"},     {WordingLevel::Hiragana, false, kBox},
        {WordingLevel::Elementary, false, kBox}, {WordingLevel::Adult, false, "確認"},
    };
    for (const auto& test : cases) {
        const CMessageCatalog messages(test.level, test.followsGrade);
        SCOPED_TRACE(static_cast<int>(test.level) * 10 + test.followsGrade);
        EXPECT_EQ(CKidMessageDlg(nullptr, messages, "a").windowTitle(), test.caption);
        EXPECT_EQ(CKidCallTeacherDlg(nullptr, messages, "a", "b").windowTitle(), test.caption);
        EXPECT_EQ(CKidCallTeacherMemDlg(nullptr, messages, "a", "b", "c").windowTitle(), test.caption);
        EXPECT_EQ(CKidReadAgainDlg(nullptr, messages, "a").windowTitle(), test.caption);
        EXPECT_EQ(CKidYesNoDlg(nullptr, messages, "a", "はい", "やめる", CKidYesNoDlg::Default::First).windowTitle(),
                  test.caption);
        EXPECT_EQ(CKidSaveFileDlg(nullptr, messages).windowTitle(), test.caption);
    }
}

// Enter answers with the default button, Escape with the last; the box that asks for the teacher to come takes no
// Escape, so that it is not gone before the teacher is there.
TEST(MessageBoxes, EnterAndEscapeGiveTheirResults) {
    const CMessageCatalog messages(WordingLevel::Elementary, false);
    using Make = std::function<std::unique_ptr<desktop::MascotBox>()>;
    const struct {
        const char* box;
        Make make;
        std::optional<int> onEnter;
        std::optional<int> onEscape;
    } cases[] = {
        {"confirm", [&] { return std::make_unique<CKidMessageDlg>(nullptr, messages, "a"); }, desktop::kBoxOk,
         desktop::kBoxCancel},
        {"read again", [&] { return std::make_unique<CKidReadAgainDlg>(nullptr, messages, "a"); }, desktop::kBoxOk,
         desktop::kBoxCancel},
        {"save", [&] { return std::make_unique<CKidSaveFileDlg>(nullptr, messages); }, desktop::kBoxCancel,
         desktop::kBoxCancel},
        {"overwrite",
         [&] {
             return std::make_unique<CKidYesNoDlg>(nullptr, messages, "a", "はい", "いいえ",
                                                   CKidYesNoDlg::Default::Second);
         },
         desktop::kBoxCancel, desktop::kBoxCancel},
        {"call the teacher", [&] { return std::make_unique<CKidCallTeacherDlg>(nullptr, messages, "a", "b"); },
         desktop::kBoxOk, desktop::kBoxCancel},
        {"call the teacher to come",
         [&] { return std::make_unique<CKidCallTeacherMemDlg>(nullptr, messages, "a", "b", "c"); }, desktop::kBoxOk,
         std::nullopt},
    };
    for (const auto& test : cases) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            SCOPED_TRACE(test.box + std::string(key == Qt::Key_Return ? " Enter" : " Escape"));
            const std::unique_ptr<desktop::MascotBox> box = test.make();
            const std::optional<int> expected = key == Qt::Key_Return ? test.onEnter : test.onEscape;
            QTimer::singleShot(0, box.get(), [&] {
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box.get(), key);
                if (box->isVisible() && expected) {
                    ADD_FAILURE() << "the box stays open";
                    box->done(0);
                } else if (!expected) {
                    EXPECT_TRUE(box->isVisible());
                    kit::Click(*box, "はい");
                }
            });
            EXPECT_EQ(box->Run(), expected.value_or(desktop::kBoxOk));
        }
    }
}

// What a pupil can follow is said plainly; the rest is for the teacher and the administrator, without a question
// that would only be answered by the pupil.
TEST(LoadErrorBoxes, ShowTheTextsOfTheErrorWithOrWithoutTheQuestion) {
    const CMessageCatalog messages(WordingLevel::Elementary, false);
    const QString picture = "ノートデータの中にある絵を開くことができませんでした。";
    const QString noMemory = QString("メモリが足りないため、ノートを開けませんでした。\n") + kCloseOthers;
    const QString noTemporary =
        QString("メモリが足りないため、テンプファイルを作成できませんでした。\n") + kCloseOthers;
    const struct {
        LoadError error;
        bool retry;
        QString shown;
    } cases[] = {
        {LoadError::PictureDamaged, false, picture},
        {LoadError::PictureDamaged, true, picture + "\n\n\nもう一度読んでみますか？"},
        {LoadError::NoMemory, false, "コンピュータから先生へ：\nコンピュータから管理者へ：\n" + noMemory},
        {LoadError::NoMemory, true, noMemory + "\n\n\nもう一度読んでみますか？"},
        {LoadError::NoMemoryForTemporaryFile, false, "コンピュータから先生へ：\n" + noTemporary},
        {LoadError::NoMemoryForTemporaryFile, true, noTemporary + "\n\n\nもう一度読んでみますか？"},
        {LoadError::EndedEarly, true,
         "終わりまでノートを読み込めませんでした。\nノートデータがこわれている可能性があります。\n\n\n"
         "もう一度読んでみますか？"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.shown.toStdString());
        kit::DialogDriver dialogs;
        QString shown;
        dialogs.Work(kBox, [&](QWidget& box) {
            shown = kit::VisibleText(box);
            kit::Click(box, test.retry ? "もう一度読む" : "はい");
        });
        if (test.retry) {
            EXPECT_TRUE(AskToReadAgain(nullptr, messages, test.error));
        } else {
            ShowLoadError(nullptr, messages, test.error);
        }
        EXPECT_EQ(shown, test.shown);
        EXPECT_TRUE(dialogs.IsDone());
    }
}

// Above the pages the buttons stay in reach however far the reader has scrolled.
TEST(PageJumpByPicture, PutsItsButtonsAboveTheStripAtItsRightEnd) {
    PageThumbnails thumbnails(7, [](int) { return QImage(618, 395, QImage::Format_RGB32); });
    for (const bool large : {false, true}) {
        CJumpListDlg dialog(nullptr, thumbnails, 0, large, true);
        dialog.show();
        const auto place = [&](const QString& name) {
            QWidget& control = kit::Control(dialog, name);
            return QRect(control.mapTo(&dialog, QPoint()), control.size());
        };
        const QRect strip = place("ページ");
        const QRect cancel = place("やめる");
        const QRect next = place("次へ");
        const QRect back = place("ｼﾞｬﾝﾌﾟ前のﾍﾟｰｼﾞへ");
        SCOPED_TRACE(large);
        EXPECT_LT(cancel.bottom(), strip.top());
        EXPECT_EQ(cancel.right(), strip.right());
        EXPECT_EQ(next.right() + 1 + 4, cancel.left());
        EXPECT_EQ(back.right() + 1 + 64, next.left());
        EXPECT_EQ(next.top(), cancel.top());
        EXPECT_EQ(back.top(), cancel.top());
        kit::SaveScreenshot(dialog, large ? "viewer-thumbnails-large" : "viewer-thumbnails");
    }
}

TEST(TipPopup, StaysWhollyOnTheScreen) {
    QWidget owner;
    CTipPopupDlg tip(&owner);
    const QRect screen = owner.screen()->geometry();
    const struct {
        QPoint pointer;
        QPoint expected;
    } cases[] = {
        {{100, 100}, {100, 122}},
        {{-40, -60}, {0, 0}},
        {screen.bottomRight(), {-1, -1}},
    };
    for (const auto& test : cases) {
        tip.ShowTip("つぎのページへ\nいこう", test.pointer);
        // Tips have no window frame under X; the test platform would add one.
        const QRect shown(tip.pos(), tip.size());
        EXPECT_TRUE(screen.contains(shown)) << test.pointer.x();
        EXPECT_EQ(shown.topLeft(), test.expected.x() >= 0
                                       ? test.expected
                                       : screen.bottomRight() - QPoint(tip.width(), tip.height()) + QPoint(1, 1));
    }
}

// A long title is squeezed into the label rather than cut; a short one stands in the middle.
TEST(NoteTitle, FitsIntoItsLabel) {
    CNoteTitleStatic title;
    title.resize(300, 36);
    const auto inkColumns = [&](const QString& text) {
        title.SetTitle(text);
        const QImage shown = title.grab().toImage();
        int left = shown.width();
        int right = -1;
        for (int x = 0; x < shown.width(); ++x) {
            for (int y = 0; y < shown.height(); ++y) {
                if (qGray(shown.pixel(x, y)) < 110) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        return std::pair(left, right);
    };
    // Cut, the middle of the title would show, which is blank.
    const auto [longLeft, longRight] = inkColumns(QString("■").repeated(10) + QString("　").repeated(30));
    EXPECT_GE(longLeft, 6);
    EXPECT_LE(longLeft, 20);
    EXPECT_GE(longRight, 60);
    EXPECT_LE(longRight, 100);
    const auto [shortLeft, shortRight] = inkColumns("■■");
    EXPECT_NEAR(shortLeft, 300 - 1 - shortRight, 3);
    EXPECT_GT(shortLeft, 100);
}

}  // namespace
}  // namespace kuralim::viewer
