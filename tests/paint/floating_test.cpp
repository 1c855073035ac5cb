#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "base/files.h"
#include "kit/failing_disk.h"
#include "kit/metafile_builder.h"
#include "paint/tools/handles.h"
#include "paint_fixture.h"
#include "pictures/bmp.h"
#include "pictures/stamp_picture.h"

namespace kuralim::paint {
namespace {

using namespace pictures;

class Floating : public PaintTest {
protected:
    /// A red picture with a blue mark in its top-left corner.
    Path MakePicture(QSize size) {
        Dib dib = Dib::Create(size, 24);
        std::ranges::fill(dib.Pixels(), kRed);
        dib.Pixels()[0] = kBlue;
        return pc.temp.Put("STAMP.BMP", EncodeBmp(dib));
    }

    bool TakeStamp(const Path& file) {
        board.choice = {PictureChoice::Kind::File, file};
        return canvas.SelectTool(ToolId::Stamp);
    }

    void SelectRedBlock() {
        Paint({100, 100, 100, 60}, kRed);
        Paint({100, 100, 1, 1}, kBlue);
        canvas.SelectTool(ToolId::Selection);
        board.Drag({{199, 100}, {100, 159}});
    }

    void ChooseShape(const QString& name) {
        dialogs.Work("選びかたはどれにする？", [name](QWidget& dialog) {
            kit::SaveScreenshot(dialog, "paint-shapes");
            kit::Click(dialog, name);
        });
        canvas.ToolPalette().onDoubleClick(ToolId::Selection);
    }
};

TEST_F(Floating, AMovedSelectionLeavesTheBackgroundOrWithShiftACopy) {
    SelectRedBlock();
    board.Drag({{150, 130}, {-400, 900}, {350, 130}});
    EXPECT_EQ(Bounds(kRed), QRect(300, 100, 100, 60));
    board.Drag({{350, 130}, {350, 230}}, Qt::ShiftModifier);
    EXPECT_EQ(Bounds(kRed), QRect(300, 100, 100, 160));
    canvas.OnKeyDown(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Bounds(kRed), QRect(300, 200, 100, 60));
    EXPECT_FALSE(canvas.OnKeyDown(Qt::Key_Left));
    canvas.Undo();
    EXPECT_EQ(Bounds(kRed), QRect(100, 100, 100, 60));
}

TEST_F(Floating, KeysTurnMirrorScaleAndMoveIt) {
    SelectRedBlock();
    const struct {
        int key;
        Qt::KeyboardModifier modifier;
        QRect covered;
        QPoint mark;
    } steps[] = {
        {Qt::Key_Left, Qt::ControlModifier, {120, 80, 60, 100}, {120, 179}},
        {Qt::Key_Right, Qt::ShiftModifier, {120, 80, 60, 100}, {179, 179}},
        {Qt::Key_Right, Qt::ControlModifier, {100, 100, 100, 60}, {100, 159}},
        {Qt::Key_Up, Qt::ShiftModifier, {100, 100, 100, 60}, {100, 100}},
        {Qt::Key_Down, Qt::NoModifier, {100, 101, 100, 60}, {100, 101}},
    };
    for (const auto& step : steps) {
        canvas.OnKeyDown(step.key, step.modifier);
        EXPECT_EQ(Bounds(kRed), step.covered);
        EXPECT_EQ(Bounds(kBlue), QRect(step.mark, step.mark));
    }
    for (int press = 0; press < 9; ++press) {
        canvas.OnKeyDown(Qt::Key_Up, Qt::ControlModifier);
    }
    EXPECT_EQ(Bounds(kRed), QRect(100, 101, 25, 15));
}

TEST_F(Floating, AHandleResizesByOneStepAndKeepsTheOppositeCorner) {
    SelectRedBlock();
    board.Drag({{100, 100}, {90, 90}, {80, 100}});
    EXPECT_EQ(Bounds(kRed), QRect(78, 87, 122, 73));

    EXPECT_FALSE(HitTest({0, 0, 20, 100}, {5, 50}, 10, 2));
    EXPECT_EQ(HitTest({0, 0, 21, 100}, {5, 50}, 10, 0), (Handle{-1, 0}));
    EXPECT_EQ(HitTest({0, 0, 100, 100}, {50, 110}, 10, 2), (Handle{0, 1}));
}

TEST_F(Floating, AFreeOutlineGoesThroughAFolderFileAndComesBackTransparent) {
    Paint({0, 0, 100, 100}, kRed);
    ChooseShape("すきなかたち");
    board.Drag({{0, 0}, {60, 0}, {0, 60}});
    const auto part = canvas.TakeSelection();
    ASSERT_TRUE(part);
    {
        const kit::FailingDisk disk({.after = 1});
        EXPECT_FALSE(SavePictureAs(*part, pc.temp.Root(), board.Desk().Now()));
    }
    EXPECT_THAT(ListFiles(pc.temp.Root(), "KNF*"), testing::IsEmpty());

    board.drawing.fill(kBlue);
    ASSERT_TRUE(TakeStamp(*SavePictureAs(*part, pc.temp.Root(), board.Desk().Now())));
    board.Drag({{200, 200}});
    EXPECT_EQ(board.drawing.pixel(210, 210), kRed);
    EXPECT_EQ(board.drawing.pixel(250, 250), kBlue);
}

TEST_F(Floating, CutAndPasteGoThroughTheClipboard) {
    canvas.CutToClipboard();
    EXPECT_EQ(board.messages, std::vector{board.words.Text(MessageId::DragRangeFirst)});

    Paint({0, 0, 100, 100}, kRed);
    ChooseShape("まる");
    board.Drag({{10, 10}, {49, 49}});
    canvas.CutToClipboard();
    EXPECT_EQ(board.drawing.pixel(30, 30), kPaper);
    EXPECT_EQ(board.drawing.pixel(10, 10), kRed);

    board.drawing.fill(kBlue);
    canvas.PasteFromClipboard();
    EXPECT_TRUE(canvas.IsPastePending());
    board.Drag({{200, 200}});
    EXPECT_EQ(Bounds(kRed), QRect(200, 200, 40, 40));
    EXPECT_EQ(board.drawing.pixel(200, 200), kPaper);
}

TEST_F(Floating, APastedMetafileHasTheSizeOfItsFrame) {
    const Bytes metafile = kit::BuildMetafile();
    auto* offer = new QMimeData;
    offer->setData("image/x-emf", QByteArray(AsChars(metafile).data(), std::ssize(metafile)));
    QGuiApplication::clipboard()->setMimeData(offer);
    board.drawing.fill(kBlue);
    canvas.PasteFromClipboard();
    board.Drag({{0, 0}});
    EXPECT_EQ(board.drawing.pixel(48, 48), kRed);
    EXPECT_EQ(Bounds(kPaper).bottomRight(), QPoint(191, 95));
}

TEST_F(Floating, SmallStampsRepeatAndLargeOnesAreFittedAndPlacedOnce) {
    ASSERT_TRUE(TakeStamp(MakePicture({50, 50})));
    board.Drag({{10, 10}});
    board.Drag({{100, 10}});
    EXPECT_EQ(Bounds(kRed), QRect(10, 10, 140, 50));
    canvas.OnKeyDown(Qt::Key_Delete);
    EXPECT_EQ(Bounds(kRed), QRect(10, 10, 50, 50));

    canvas.OnDropFiles(MakePicture({1000, 500}), {0, 0});
    board.Drag({{300, 380}});
    EXPECT_EQ(Bounds(kRed), QRect(0, 0, 598, 299));
}

// An outline ends where the button went up, a pixel inside the page's corner at most; a picture that floats stays
// where the last move left it, off the page or not.
TEST_F(Floating, AnOutlineLetGoBeyondThePageEndsInsideItButAFloatingPictureStaysWhereItWasDragged) {
    canvas.SelectTool(ToolId::Selection);
    canvas.OnLButtonDown({500, 300});
    canvas.OnMouseMove({580, 360});
    canvas.OnButtonUp(QPoint(620, 400));
    const auto part = canvas.TakeSelection();
    ASSERT_TRUE(part);
    EXPECT_EQ(part->image.size(), QSize(117, 94));

    SelectRedBlock();
    board.Drag({{150, 130}, {620, 400}});
    EXPECT_EQ(Bounds(kRed), QRect(570, 370, 48, 25));

    ASSERT_TRUE(TakeStamp(MakePicture({50, 50})));
    canvas.OnLButtonDown({400, 300});
    canvas.OnMouseMove({450, 330});
    canvas.OnButtonUp(QPoint(620, 400));
    EXPECT_EQ(Bounds(kRed).topLeft(), QPoint(450, 330));
}

TEST_F(Floating, ARefusedPictureKeepsTheToolBefore) {
    canvas.SelectTool(ToolId::Line);
    EXPECT_FALSE(canvas.SelectTool(ToolId::Stamp));
    EXPECT_FALSE(TakeStamp(pc.temp.Put("A.PNG", "no picture")));
    EXPECT_FALSE(TakeStamp(pc.temp.Put("B.BMP", EncodeBmp(Dib::Create({4000, 3000}, 1)))));
    EXPECT_EQ(board.messages, std::vector<Sjis>{kStampTooLargeText});
    EXPECT_EQ(canvas.CurrentTool(), ToolId::Line);
    EXPECT_TRUE(kit::Control<QAbstractButton>(canvas.ToolPalette(), "直線").isChecked());
}

TEST_F(Floating, ChoosingAStampWithCtrlAsksWhichWayToTurnIt) {
    board.choice = {PictureChoice::Kind::File, MakePicture({40, 20})};
    dialogs.Work("確認（かくにん）", [](QWidget& dialog) {
        kit::SaveScreenshot(dialog, "paint-turn");
        kit::Click(dialog, "右にまわす");
    });
    kit::Click(canvas.ToolPalette(), "スタンプ", Qt::ControlModifier);
    board.Drag({{0, 0}});
    EXPECT_EQ(Bounds(kBlue), QRect(19, 0, 1, 1));
}

}  // namespace
}  // namespace kuralim::paint
