#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include "base/format.h"
#include "client/drawing/map_saving.h"
#include "client/drawing/paint_editor.h"
#include "client/map/info_map_screen.h"
#include "client/map/map_window.h"
#include "desktop/application.h"
#include "desktop/look.h"
#include "kit/client/school_pc.h"
#include "kit/figures.h"
#include "kit/note_builder.h"
#include "kit/qt/widgets.h"
#include "paint/palettes/color_table.h"
#include "pictures/drawing.h"
#include "pictures/png.h"

namespace kuralim::client {
namespace {

constexpr int kCards = 500;
constexpr int kCardsWithChildren = 250;
constexpr int kRuns = 5;
constexpr int kSteps = 41;
constexpr QSize kScreenSize{1280, 1024};

Bytes BackgroundFile() {
    QImage picture(kMapSize, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    desktop::DrawPicture(painter, "client/menu_background", picture.rect());
    return *pictures::EncodeReducedPng(pictures::DibFromDC(picture), pictures::kCompressToPalette);
}

void FillDatabase(const kit::School& school) {
    kit::ProtocolClient pupil = school.Login(kit::kPupil);
    pupil.CreateDatabase("生き物");
    const Bytes note = kit::NoteBuilder().Encode();
    for (int number = 1; number <= kCards + kCardsWithChildren; ++number) {
        pupil.AddEntry({{"MAJR", Sjis::Number(std::max(number - kCards, 0))},
                        {"TITL", Format("かんさつ %d", number)},
                        {"MAPX", Sjis::Number(1 + number % 10 * 150)},
                        {"MAPY", Sjis::Number(1 + number / 10 * 21)}},
                       note);
    }
    pupil.Require("651 mappngsave");
    pupil.SendData(BackgroundFile());
    pupil.Settle();
}

/// The time until the change is painted.
double PaintedStep(const std::function<void(int step)>& change) {
    int step = 0;
    return bench::Milliseconds(
        [&] {
            change(step++);
            QApplication::processEvents();
        },
        kSteps);
}

void MeasureMap(CInfoMapDlg& screen) {
    const auto open = [&] {
        screen.Open({});
        QApplication::processEvents();
    };
    bench::Report("Map of 500 cards: opened, fetching its picture", bench::Milliseconds(open), 500, "ms");
    bench::Report("Map of 500 cards: opened again", bench::Milliseconds(open, kRuns), 500, "ms");
    auto& map = kit::Control<CInfoMapWnd>(screen, "情報マップ");
    bench::Require(map.Cards().size() == kCards, "every card is there");

    map.ZoomOut();
    const auto pan = [&](int step) { map.horizontalScrollBar()->setValue(step); };
    bench::Report("Map of 500 cards: a step of panning", PaintedStep(pan), 16, "ms");
    const auto zoom = [&](int step) { step % 2 == 0 ? map.ZoomIn() : map.ZoomOut(); };
    map.ZoomOut();
    bench::Report("Map of 500 cards: a step of zooming", PaintedStep(zoom), 16, "ms");
}

void MeasureDrawing(CInfoMapDlg& screen) {
    auto& map = kit::Control<CInfoMapWnd>(screen, "情報マップ");
    map.StartDrawing();
    QApplication::processEvents();
    const auto pointOf = [](int step) { return QPoint(100 + 20 * step, 100 + 15 * step); };
    for (const auto& [name, tool] : {std::pair("pencil", paint::ToolId::Pencil), {"ellipse", paint::ToolId::Ellipse}}) {
        dynamic_cast<CPaintEditor&>(*map.Board()).Tools().SelectTool(tool);
        QTest::mousePress(map.viewport(), Qt::LeftButton, {}, pointOf(0));
        const double move = PaintedStep([&](int step) { QTest::mouseMove(map.viewport(), pointOf(step)); });
        QTest::mouseRelease(map.viewport(), Qt::LeftButton, {}, pointOf(kSteps));
        bench::Report(std::string("Drawing board: a pointer move with the ") + name, move, 8, "ms");
    }
    bench::Require(kit::Control(screen, "元にもどす").isEnabled(), "something was drawn");
}

void MeasureSaving(ClientState& state, OpenDatabase& database) {
    MapBackground background(state, database);
    background.LoadBackground();
    const paint::CColorTable table;
    std::vector<pictures::Color> palette;
    for (int i = 0; i < paint::CColorTable::kCount; ++i) {
        palette.push_back(table.GetColor(i));
    }
    const auto save = [&] { bench::Require(SaveMapPicture(state.link, background, palette).saved, "it is saved"); };
    bench::Report("Drawing board: saving to the server", bench::Milliseconds(save, kRuns), 1000, "ms");
}

}  // namespace
}  // namespace kuralim::client

int main(int argc, char** argv) {
    using namespace kuralim;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QApplication application(argc, argv);
    desktop::SetUpDesktop();
    kit::SchoolPc pc;
    pc.LogIn(kit::kTeacher);
    client::FillDatabase(pc.school);
    client::OpenDatabase database(pc.state.link, {.name = "生き物", .catalog = "D0001", .number = 1});
    client::CInfoMapDlg screen(nullptr, {pc.state, database, {}, [] {}, [] {}}, client::DrawingBoards());
    screen.resize(client::kScreenSize);
    screen.show();
    client::MeasureMap(screen);
    client::MeasureDrawing(screen);
    client::MeasureSaving(pc.state, database);
}
