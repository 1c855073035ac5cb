#include "paint/tools/cursors.h"
#include "paint_fixture.h"

namespace kuralim::paint {
namespace {

using Tools = PaintTest;

TEST_F(Tools, EachDragCoversItsPixelsAndIsOneUndoStep) {
    const struct {
        const char* name;
        ToolId tool;
        QPoint to;
        QRect covered;
        Qt::KeyboardModifiers keys{};
    } cases[] = {
        {"pencil click", ToolId::Pencil, {52, 52}, {51, 51, 3, 3}},
        {"pencil off the page", ToolId::Pencil, {700, 52}, {51, 51, 567, 3}},
        {"line with round ends", ToolId::Line, {92, 52}, {51, 51, 43, 3}},
        {"line kept level", ToolId::Line, {92, 60}, {51, 51, 43, 3}, Qt::ShiftModifier},
        {"line on the grid", ToolId::Line, {88, 53}, {49, 49, 43, 3}, Qt::ControlModifier},
        {"rectangle", ToolId::Rectangle, {42, 72}, {42, 52, 11, 21}},
        {"level drag squared upwards", ToolId::FilledRectangle, {82, 52}, {52, 22, 31, 31}, Qt::ShiftModifier},
        {"circle from its centre", ToolId::Circle, {55, 56}, {47, 47, 11, 11}},
        {"circle over the edge", ToolId::FilledCircle, {152, 52}, {0, 0, 153, 153}},
        {"ellipse", ToolId::Ellipse, {92, 72}, {52, 52, 41, 21}},
        {"filled ellipse", ToolId::FilledEllipse, {92, 72}, {52, 52, 41, 21}},
        {"arrow", ToolId::Arrow, {152, 52}, {51, 39, 103, 27}},
        {"arrow without length", ToolId::Arrow, {52, 52}, {}},
        {"number line", ToolId::NumberLine, {152, 52}, {51, 43, 103, 19}},
        {"fill", ToolId::FloodFill, {52, 52}, {0, 0, 618, 395}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        canvas.SetModified(false);
        canvas.SelectTool(test.tool);
        board.Drag({{52, 52}, test.to}, test.keys);
        EXPECT_EQ(Bounds(), test.covered);
        EXPECT_TRUE(canvas.IsModified());
        EXPECT_TRUE(canvas.Undo());
        EXPECT_EQ(Bounds(), QRect());
        EXPECT_FALSE(board.canUndo);
    }
}

TEST_F(Tools, OnlyEveryFifthMarkOfANumberLineIsLong) {
    canvas.SelectTool(ToolId::NumberLine);
    board.Drag({{10, 50}, {300, 50}});
    EXPECT_EQ(board.drawing.pixel(50, 44), kInk);
    EXPECT_EQ(board.drawing.pixel(50, 42), kPaper);
    EXPECT_EQ(board.drawing.pixel(210, 42), kInk);
}

TEST_F(Tools, TheEraserHangsFromThePointerAndLeavesTheBackgroundColour) {
    board.backColor = pictures::ToColor(kBlue);
    board.mapping.zoom = 1.5;
    canvas.SelectTool(ToolId::Eraser);
    board.Drag({{151, 76}});
    EXPECT_EQ(Bounds(kBlue), QRect(101, 51, 18, 18));
}

TEST_F(Tools, APencilOrEraserLetGoBeyondThePageEndsOnePixelInsideItsCorner) {
    board.backColor = pictures::ToColor(kBlue);
    const std::tuple<ToolId, QRgb, QRect> cases[] = {
        {ToolId::Pencil, kInk, {499, 299, 119, 96}},
        {ToolId::Eraser, kBlue, {500, 300, 118, 95}},
    };
    for (const auto& [tool, colour, covered] : cases) {
        canvas.SelectTool(tool);
        canvas.OnLButtonDown({500, 300});
        canvas.OnMouseMove({580, 360});
        canvas.OnButtonUp(QPoint(620, 400));
        EXPECT_EQ(Bounds(colour), covered) << static_cast<int>(tool);
    }
}

TEST_F(Tools, TheSprayGoesOnWhileItRestsAndStaysNearThePointer) {
    canvas.Choices().spray = SprayKind::Fine;
    canvas.SelectTool(ToolId::Spray);
    canvas.OnLButtonDown({50, 50});
    EXPECT_TRUE(kit::ProcessEventsUntil([&] { return Bounds() == QRect(48, 49, 4, 4); }));
}

TEST_F(Tools, ADialogThatOpensDuringAStrokeEndsIt) {
    canvas.OnLButtonDown({10, 10});
    dialogs.Answer("太さはどれにする？", "やめる");
    canvas.ChooseLineWidth();
    canvas.OnMouseMove({200, 200});
    EXPECT_EQ(Bounds(), QRect(9, 9, 3, 3));
}

TEST_F(Tools, TwelveStrokesLeaveTenUndoSteps) {
    for (int stroke = 1; stroke <= 12; ++stroke) {
        board.Drag({{stroke * 10, 10}});
    }
    int steps = 0;
    while (canvas.Undo()) {
        ++steps;
    }
    EXPECT_EQ(steps, 10);
    EXPECT_EQ(Bounds(), QRect(9, 9, 13, 3));
}

TEST_F(Tools, RubberBandsShowInTheWindowButNeverEnterTheDrawing) {
    const QImage blank = board.drawing.copy();
    canvas.SelectTool(ToolId::Rectangle);
    canvas.OnLButtonDown({10, 10});
    canvas.OnMouseMove({60, 40});
    canvas.OnRButtonDown({200, 200});
    EXPECT_EQ(BoundsOfColor(board.grab().toImage(), kInk), QRect(10, 10, 51, 31));
    EXPECT_EQ(board.drawing, blank);
}

TEST_F(Tools, EachButtonDrawsWithItsOwnColourOrGradation) {
    kit::Click(canvas.ToolPalette(), "色パレット");
    CColorPaletteDlg& palette = canvas.ColorPalette();
    kit::Click(palette, "赤");
    kit::Control<choosers::CColorCellButton>(palette, "青").onRightClick();
    board.Drag({{10, 10}});
    board.Drag({{20, 10}}, {}, Qt::RightButton);
    EXPECT_EQ(Bounds(kRed), QRect(9, 9, 3, 3));
    EXPECT_EQ(Bounds(kBlue), QRect(19, 9, 3, 3));
    EXPECT_FALSE(kit::Control(palette, "ｸﾞﾗﾃﾞｰｼｮﾝ").isEnabled());

    kit::Click(canvas.ToolPalette(), "ぬりつぶし四角形");
    kit::Click(palette, "ｸﾞﾗﾃﾞｰｼｮﾝ");
    kit::Click(palette, "グラデーション7");
    board.Drag({{100, 100}, {200, 200}});
    EXPECT_EQ(board.drawing.pixel(100, 150), pictures::MakePixel(252, 252, 250));
    kit::SaveScreenshot(palette, "paint-gradations");

    kit::Click(palette, "色ﾊﾟﾚｯﾄをかくそう");
    board.Drag({{100, 100}, {200, 200}});
    EXPECT_EQ(board.drawing.pixel(100, 150), kRed);
}

class ClientBoard : public PaintTest {
protected:
    ClientBoard() : PaintTest(PaintOptions::ForClient()) {}
};

TEST_F(ClientBoard, ADragBeyondTheWindowScrollsOnAndIsOneUndoStep) {
    canvas.OnLButtonDown({600, 50});
    canvas.OnMouseMove({657, 50});
    EXPECT_EQ(board.mapping.origin, QPoint(-11, 0));
    EXPECT_TRUE(kit::ProcessEventsUntil([&] { return board.drawing.pixel(660, 50) == kInk; }));
    canvas.OnButtonUp();
    canvas.Undo();
    EXPECT_EQ(Bounds(), QRect());
}

TEST_F(ClientBoard, TheSquareEraserCursorTakesANewSizeAtOnce) {
    canvas.SelectTool(ToolId::Eraser);
    canvas.OnMouseMove({50, 50});
    const auto shown = [&] { return board.cursor().pixmap().toImage(); };
    EXPECT_EQ(shown(), SquareEraserCursor(18).pixmap().toImage());
    dialogs.Work("どの□で消す？", [](QWidget& dialog) { kit::DoubleClickItem(dialog, "どの□で消す？", "5"); });
    canvas.ChooseEraserSize();
    EXPECT_EQ(shown(), SquareEraserCursor(5).pixmap().toImage());
}

}  // namespace
}  // namespace kuralim::paint
