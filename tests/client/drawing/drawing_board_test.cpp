#include <QAction>
#include <QMimeData>
#include <QPainter>

#include "base/files.h"
#include "client/drawing/paint_editor.h"
#include "client/map/map_test.h"
#include "kit/failing_disk.h"
#include "kit/qt/sample_pictures.h"
#include "paint/palettes/color_table.h"
#include "pictures/drawing.h"

namespace kuralim::client {
namespace {

using choosers::FolderKind;

constexpr QPoint kOnStroke{150, 100};

class DrawingBoardTest : public MapTest {
protected:
    DrawingBoardTest() { OpenBoard(); }

    void OpenBoard() {
        OpenMap({}, [this](const DrawingSurface& surface) {
            picture = &surface.background.Picture();
            return makeBoard(surface);
        });
        Click(*screen, "マップをかこう");
    }

    CPaintEditor& Board() { return dynamic_cast<CPaintEditor&>(*Map().Board()); }
    void Stroke(int y = kOnStroke.y()) { Drag({100, y}, {200, y}); }
    bool IsDrawnAt(QPoint point) const { return picture->pixelColor(point) != Qt::white; }

    void Finish() {
        dialogs.Answer(kConfirm, "書くのを終わります。", "はい");
        Click(*screen, "終わり");
    }

    void ChooseFromMenu(const QString& text) {
        for (QAction* action : screen->findChildren<QAction*>()) {
            if (action->text() == text) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "No menu offers " << text.toStdString();
    }

    const DrawingBoardFactory makeBoard = DrawingBoards();
    QImage* picture = nullptr;
};

TEST_F(DrawingBoardTest, SavesAPalettePictureAndDeletesItWhenCleared) {
    Stroke();
    kit::PressKey(*screen, Qt::Key_Escape);
    EXPECT_FALSE(screen->MayClose());
    Finish();
    EXPECT_EQ(Map().Mode(), MapMode::View);
    const pictures::Dib stored = pictures::LoadPictureFile(SharedPicture()).picture.dib;
    ASSERT_TRUE(stored.IsIndexed());
    EXPECT_EQ(pictures::ToImage(stored), *picture);
    EXPECT_TRUE(ListFiles(temp.Root(), "SUD*").empty());

    // What is drawn on a cleared picture is saved again; only a picture left clear is deleted.
    for (const bool drawsOn : {true, false}) {
        Click(*screen, "マップをかこう");
        dialogs.Answer(kConfirm, "バックを全部消します。", "はい");
        Board().ClearBackground();
        if (drawsOn) {
            Stroke(200);
        }
        Finish();
        EXPECT_EQ(Exists(SharedPicture()), drawsOn);
        EXPECT_EQ(Exists(temp / "D0001.bmp"), drawsOn);
    }
    // Opened again, the map stays white: no copy is left that an old counter could match.
    MapBackground reopened(state, *open);
    reopened.LoadBackground();
    EXPECT_EQ(reopened.Picture().pixelColor(kOnStroke.x(), 200), Qt::white);
}

TEST_F(DrawingBoardTest, StrokesInPaletteColoursKeepThemOverAPhotographOnTheServerAndInAFolder) {
    Stroke();
    // A photograph of thousands of colours, and a short stroke in each colour of the palette below it.
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 600; ++x) {
            picture->setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 200));
        }
    }
    const paint::CColorTable colors;
    for (int i = 0; i < paint::CColorTable::kCount; ++i) {
        for (int x = 0; x < 20; ++x) {
            picture->setPixel(10 * i + x % 10, 320 + x / 10, pictures::ToPixel(colors.GetColor(i)));
        }
    }
    dialogs.Answer(kConfirm, "画面全体のイメージを入れる。");
    constexpr char kCaption[] = "このコピーをみんなのフォルダに入れよう";
    dialogs.Work(kCaption, [](QWidget& box) {
        Enter(box, "ファイル名", "PHOTO");
        Click(box, "次へ");
    });
    dialogs.Answer(kCaption, "ここに入れる");
    Board().CopyToFolder(FolderKind::Everyone);
    Finish();
    for (const Path& file : {SharedPicture(), school.ObjectLibPath() / "PHOTO.PNG"}) {
        const pictures::Dib stored = pictures::LoadPictureFile(file).picture.dib;
        ASSERT_TRUE(stored.IsIndexed()) << file;
        ASSERT_EQ(stored.Palette().size(), 256U);
        for (int i = 0; i < paint::CColorTable::kCount; ++i) {
            EXPECT_EQ(pictures::ToColor(stored.ReadPixel(10 * i, 321)), colors.GetColor(i)) << file << " " << i;
        }
    }
}

TEST_F(DrawingBoardTest, APhotographSavedAgainAndAgainStaysAsAfterItsFirstSave) {
    Stroke();
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 600; ++x) {
            picture->setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 200));
        }
    }
    Finish();
    const auto stored = [&] {
        return pictures::ToImage(pictures::LoadPictureFile(SharedPicture()).picture.dib)
            .convertToFormat(QImage::Format_RGB32);
    };
    const QImage first = stored();
    QImage shown = first;
    std::vector<bool> drawnOn(first.width() * first.height());
    for (int session = 0; session < 4; ++session) {
        // Every other time the board reads the server's picture, as another PC does.
        if (session % 2 == 1) {
            ASSERT_TRUE(RemoveFile(temp / "D0001.bmp"));
            OpenBoard();
        } else {
            Click(*screen, "マップをかこう");
        }
        ASSERT_EQ(*picture, shown) << "session " << session;
        // A band of a gradation brings colours of its own, and a stroke one of the palette.
        const QRect band(650 + session * 60, 100, 40, 30);
        QLinearGradient gradation(band.topLeft(), band.bottomRight());
        gradation.setColorAt(0, Qt::yellow);
        gradation.setColorAt(1, QColor(200, 0, 100 + session * 30));
        QPainter(picture).fillRect(band, gradation);
        Stroke(400 + session * 20);
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                drawnOn[y * shown.width() + x] =
                    drawnOn[y * shown.width() + x] || picture->pixel(x, y) != shown.pixel(x, y);
            }
        }
        Finish();
        shown = stored();
        int moved = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                moved += !drawnOn[y * shown.width() + x] && shown.pixel(x, y) != first.pixel(x, y);
            }
        }
        EXPECT_EQ(moved, 0) << "session " << session;
        EXPECT_EQ(shown.pixelColor(kOnStroke.x(), 400 + session * 20), Qt::black) << "session " << session;
    }
}

TEST_F(DrawingBoardTest, AFailedSaveKeepsTheDrawingUntilItIsGivenUp) {
    // The local copy is written before the upload, so a disk that cannot take it leaves the server untouched.
    for (const bool diskIsFull : {true, false}) {
        SCOPED_TRACE(diskIsFull ? "disk full" : "connection lost");
        if (diskIsFull) {
            Stroke();
        } else {
            Click(*screen, "マップをかこう");
            Stroke();
            state.link.NetClose();
        }
        {
            const kit::FailingDisk disk({.within = diskIsFull ? "D0001" : "nowhere"});
            dialogs.Answer(kConfirm, "書くのを終わります。", "はい")
                .Answer(
                    kConfirm,
                    diskIsFull ? "ローカルのテンポラリ画像ファイルを保存できませんでした。" : "通信に失敗しました。",
                    "はい");
            Click(*screen, "終わり");
        }
        EXPECT_EQ(Map().Mode(), MapMode::Draw);
        EXPECT_TRUE(IsDrawnAt(kOnStroke));
        EXPECT_FALSE(Exists(SharedPicture()));
        EXPECT_TRUE(ListFiles(temp.Root(), "D0001.*").empty());

        dialogs.Work(kConfirm, [](QWidget& box) { Click(box, "はい", Qt::ControlModifier); });
        dialogs.Answer(kConfirm, "保存しないで終わります。", "はい");
        Click(*screen, "終わり");
        EXPECT_EQ(Map().Mode(), MapMode::View);
        EXPECT_FALSE(IsDrawnAt(kOnStroke));
    }
}

TEST_F(DrawingBoardTest, UndoesTheLastThreeOfQuickStrokesEvenOnAFullDisk) {
    for (const bool diskIsFull : {false, true}) {
        const kit::FailingDisk disk({.within = diskIsFull ? "SUD" : "nowhere"});
        picture->fill(Qt::white);
        for (int y = 100; y <= 140; y += 10) {
            Stroke(y);
        }
        for (int y = 140; y >= 120; y -= 10) {
            Click(*screen, "元にもどす");
            EXPECT_FALSE(IsDrawnAt({150, y}));
            EXPECT_TRUE(IsDrawnAt({150, y - 10}));
        }
        EXPECT_FALSE(kit::Control(*screen, "元にもどす").isEnabled());
        EXPECT_TRUE(ListFiles(temp.Root(), "SUD*").empty());
    }
}

TEST_F(DrawingBoardTest, AStrokePastTheEdgeScrollsAndIsUndoneWhole) {
    QTest::mousePress(Map().viewport(), Qt::LeftButton, {}, kOnStroke);
    QTest::mouseMove(Map().viewport(), {1200, kOnStroke.y()});
    ASSERT_TRUE(kit::ProcessEventsUntil([&] { return IsDrawnAt({1100, kOnStroke.y()}); }));
    QTest::mouseRelease(Map().viewport(), Qt::LeftButton, {}, {1200, kOnStroke.y()});
    EXPECT_GT(Map().View().VisibleMap().left(), kOnStroke.x());
    Click(*screen, "元にもどす");
    EXPECT_FALSE(IsDrawnAt(kOnStroke) || IsDrawnAt({1100, kOnStroke.y()}));
}

TEST_F(DrawingBoardTest, AChosenLineWidthIsStillThereInTheNextDatabaseScreen) {
    dialogs.Work("太さはどれにする？", [](QWidget& box) {
        kit::PressKey(box, Qt::Key_End);
        Click(box, "次へ");
    });
    ChooseFromMenu("太さをえらぼう");
    Click(*screen, "終わり");
    OpenBoard();
    Stroke();
    EXPECT_TRUE(IsDrawnAt(kOnStroke + QPoint(0, 4)));
    EXPECT_FALSE(IsDrawnAt(kOnStroke + QPoint(0, 5)));
}

TEST_F(DrawingBoardTest, APictureLaidAsBackgroundCanBeCutAndPastedElsewhere) {
    school.Put(school.ObjectLibPath() / "RED.PNG", kit::SolidPng(120, 120, Qt::red));
    dialogs.Work("どの絵・写真にする？", [](QWidget& box) {
        ClickItem(box, "ファイル", "RED.PNG");
        Click(box, "決めた");
    });
    ChooseFromMenu("バックに絵・写真を入れよう");
    ASSERT_EQ(picture->pixelColor(119, 119), Qt::red);
    EXPECT_FALSE(IsDrawnAt({120, 120}));

    Board().Tools().SelectTool(paint::ToolId::Selection);
    Drag({20, 20}, {80, 80});
    ChooseFromMenu("これをクリップボードへうつそう");
    EXPECT_FALSE(IsDrawnAt({50, 50}));
    ChooseFromMenu("クリップボードの内容をはりつけよう");
    Drag({300, 300}, {300, 300});
    Finish();
    EXPECT_EQ(pictures::ToImage(pictures::LoadPictureFile(SharedPicture()).picture.dib).pixelColor(310, 310), Qt::red);
}

TEST_F(DrawingBoardTest, ADroppedPictureIsWaitedForAndStamped) {
    const Path file = school.Put(temp / "RED.PNG", Sjis());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.Native()))});
    QDragEnterEvent enter(kOnStroke, Qt::CopyAction, &data, {}, {});
    QDropEvent drop(kOnStroke, Qt::CopyAction, &data, {}, {});
    QApplication::sendEvent(Map().viewport(), &enter);
    QApplication::sendEvent(Map().viewport(), &drop);
    school.Put(file, kit::SolidPng(40, 40, Qt::red));
    EXPECT_TRUE(kit::ProcessEventsUntil([&] { return IsDrawnAt(kOnStroke + QPoint(5, 5)); }));
}

TEST_F(DrawingBoardTest, CopiesTheWholePictureOrSaysWhyNot) {
    const auto copyWhole = [&](const std::function<void()>& expectMore) {
        dialogs.Answer(kConfirm, "画面全体のイメージを入れる。");
        expectMore();
        Board().CopyToFolder(FolderKind::Everyone);
    };
    copyWhole([&] {
        constexpr char kCaption[] = "このコピーをみんなのフォルダに入れよう";
        dialogs.Work(kCaption, [](QWidget& box) {
            Enter(box, "ファイル名", "MAP");
            Click(box, "次へ");
        });
        dialogs.Answer(kCaption, "ここに入れる");
    });
    EXPECT_EQ(pictures::GetPictureFileSize(school.ObjectLibPath() / "MAP.PNG"), QSize(1564, 1111));

    ASSERT_TRUE(school.Client().Remove("Editer", "ObjectLibPath"));
    copyWhole([&] { dialogs.Answer(kConfirm, "がみつかりません。", "はい"); });
    const kit::FailingDisk disk({.within = "KNF"});
    copyWhole([&] { dialogs.Answer(kConfirm, "を書くことができなかったので", "はい"); });
    EXPECT_TRUE(ListFiles(temp.Root(), "KNF*").empty());
}

}  // namespace
}  // namespace kuralim::client
