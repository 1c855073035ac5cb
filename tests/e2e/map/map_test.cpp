#include <QRegularExpression>

#include "e2e/map/map_room.h"
#include "pictures/qt_text.h"

namespace kuralim {
namespace {

using kit::DesktopWindow;

class InformationMap : public MapRoom {
protected:
    QPoint StoredPlace(int major) {
        const TaggedRecord entry = teacher.AskRecords(Format("590 DB_ATTRIB %d.0", major)).at(0);
        return {entry.Number("MAPX"), entry.Number("MAPY")};
    }

    void BeginAdding(DesktopWindow& map, const QString& as) {
        map.Click("情報を加える").WaitForText("どのノートを").Click("決めた").Click("虫").Click("決めた");
        map.Click("次へ").Click(as);
    }

    void AwaitUpload(const Sjis& event) {
        ASSERT_TRUE(AwaitEvent(event));
        ASSERT_TRUE(kit::WaitUntil([&] { return !desktop.HasWindow("情報を加えているよ。"); }));
    }
};

TEST_F(InformationMap, ATeacherMovesStylesAndSpreadsCardsAndAPupilSeesThat) {
    DesktopWindow map = OpenMap(kit::kTeacher).Screenshot("map-teacher").Click("表示");
    DesktopWindow style = desktop.Window("情報の表示方法").Choose("文字の大きさ", "大").Click("姓");
    style.Press("Tab Tab Tab Tab Prior").Choose("親情報のバックの色", "色なし").WaitForText("[12] 字");
    style.Screenshot("map-style").Click("決めた").WaitUntilClosed();
    map.Click("ならべる");
    DesktopWindow question = desktop.Window(kConfirm);
    desktop.Screenshot("map-arrange");
    question.Click("はい").WaitUntilClosed();
    ASSERT_TRUE(AwaitEvent("\"Move\""));
    EXPECT_EQ(StoredPlace(3), QPoint(229, 279));

    map.Click("動かす").WaitForText("どの情報を動かす？").Drag(kMap, {150, 120}, {220, 260});
    map.Drag(kMap, {300, 165}, {700, 265}).Screenshot("map-move").Click("決めた").WaitForText("動かす");
    ASSERT_TRUE(kit::WaitUntil([&] { return StoredPlace(1) == QPoint(601, 251); }));
    EXPECT_EQ(StoredPlace(2), QPoint(601, 351));
    EXPECT_FALSE(map.IsEnabled("ならべる"));
    LogOut(map);

    // Only a card of the larger size reaches this far from its new place.
    OpenMap(kit::kPupil).Click("全部").ClickAt(kMap, {860, 375}).Screenshot("map-styled").Click("決めた");
    desktop.Window("データベースの情報を見よう*").WaitForText("ダンゴムシ");
}

TEST_F(InformationMap, AClientThatHasTheMapOpenSeesAnothersMoveAfterShowAll) {
    DesktopWindow pupilMap = OpenMap(kit::kPupil);
    // The teacher sits at another PC with a screen of its own.
    kit::VirtualDesktop other;
    kit::VirtualDesktop::Environment environment;
    for (const auto& [name, value] : school.Environment("pc9")) {
        environment[QString::fromStdString(name)] = QString::fromStdString(value);
    }
    other.Start("KRDESK", {QString::number(kit::kTeacher)}, environment);
    other.Window("クラリム").WaitForText(ToQt(school.Member(kit::kTeacher).name)).Click("データベース");
    other.Window("データベース").WaitForText("生き物").Click("決めた");
    DesktopWindow teacherMap = other.Window("データベース名：生き物").Click("マップ").Click("▼").WaitForText("動かす");
    teacherMap.Click("動かす").WaitForText("どの情報を動かす？").Drag(kMap, {230, 252}, {630, 452});
    teacherMap.Click("決めた").WaitForText("動かす");
    ASSERT_TRUE(kit::WaitUntil([&] { return StoredPlace(2) == QPoint(601, 451); }));

    // The first card is current, so a stale map would show that one.
    pupilMap.Click("全部").ClickAt(kMap, {640, 459}).Screenshot("map-second-client").Click("決めた");
    desktop.Window("データベースの情報を見よう*").WaitForText("ダンゴムシ");
}

// A classroom kiosk may run without a window manager, which would otherwise carry out the full screen.
TEST_F(InformationMap, CoversTheScreenWithOrWithoutAWindowManager) {
    using enum kit::VirtualDesktop::WindowManager;
    ASSERT_TRUE(school.Client().Set("Login", "AutoLoginMode", "2"));
    const QRect whole(0, 0, 1024, 768);
    for (const auto manager : {None, Openbox}) {
        const QString name = manager == None ? "bare" : "openbox";
        SCOPED_TRACE(name.toStdString());
        kit::VirtualDesktop kiosk(whole.size(), manager);
        kit::VirtualDesktop::Environment environment;
        for (const auto& [variable, value] : school.Environment(ToSjis("pc-" + name))) {
            environment[QString::fromStdString(variable)] = QString::fromStdString(value);
        }
        kiosk.Start("KRDESK", {QString::number(kit::kPupil)}, environment);
        kiosk.Window("クラリム").WaitForText(ToQt(school.Member(kit::kPupil).name)).Click("データベース");
        kiosk.Window("データベース").WaitForText("生き物").Click("決めた");
        DesktopWindow screen = kiosk.Window("データベース名：生き物");
        const QRect listed = screen.WaitForText("どれを調べる？").ScreenArea();
        screen.Click("マップ").WaitForText(kMap);
        EXPECT_TRUE(kit::WaitUntil([&] { return screen.ScreenArea() == whole; })) << "on the map";
        screen.Screenshot("map-full-" + name).Click("さがす").WaitForText("どれを調べる？");
        EXPECT_TRUE(kit::WaitUntil([&] { return screen.ScreenArea() == listed; })) << "back at the list";
        EXPECT_EQ(listed.size(), QSize(640, 480));
    }
}

TEST_F(InformationMap, APupilPlacesAnEntryAndAddsAChildToIt) {
    kit::NoteBuilder("バッタ").Save(school.NoteFolder(kit::kPupil) / "NOTED00.NTD");
    DesktopWindow map = OpenMap(kit::kPupil);
    EXPECT_FALSE(map.Text().contains(QRegularExpression("表示|ならべる|マップをかこう")));
    map.Click("動かす").WaitForText("どの情報を動かす？").Screenshot("map-greyed").Click("やめる").Click("▲");

    BeginAdding(map, "親情報");
    const QSize size = map.WaitForText("どこに情報をおく？").Geometry(kMap).size();
    map.Drag(kMap, {size.width() / 2, size.height() / 2 - 5}, {500, 300}).Screenshot("map-place").Click("決めた");
    desktop.Window("確認（かくにん）").Screenshot("map-confirm").Click("はい");
    AwaitUpload("バッタ");
    EXPECT_LT((StoredPlace(4) - QPoint(435, 290)).manhattanLength(), 30);

    BeginAdding(map, "子情報");
    map.WaitForText("どれの子情報？").ClickAt(kMap, {50, 50});
    desktop.Window(kConfirm).WaitForText("親情報がえらばれていません").Click("はい").WaitUntilClosed();
    map.ClickAt(kMap, {500, 300}).Click("決めた");
    desktop.Window("確認（かくにん）").WaitForText("これの子情報にします。").Click("はい");
    map.WaitUntilSelected("子情報/バッタ").Screenshot("map-child");
}

TEST_F(InformationMap, APupilLooksAroundMarksACardAndReadsAChild) {
    DesktopWindow map = OpenMap(kit::kPupil).ClickAt(kMap, {208, 159});
    ASSERT_TRUE(AwaitEvent("Shiori"));
    // Without scrolling the hand would not land on the card.
    map.Click("＋")
        .Screenshot("map-zoomed")
        .Click("－")
        .Drag(kMap, {500, 500}, {400, 400})
        .ClickAt(kMap, {122, 59})
        .WaitForText("たまご");
    map.Hover(kMap, {170, 58});
    ASSERT_TRUE(kit::WaitUntil([&] { return desktop.HasWindow("情報の説明"); }));
    desktop.Screenshot("map-balloon");
    map.Hover(kMap, {600, 600}).DoubleClick("子情報/たまご");
    desktop.Window("データベースの情報を見よう*").WaitForText("たまご");
    ASSERT_TRUE(AwaitEvent("\"View\""));
    EXPECT_FALSE(school.EventLog().After("\"View\"").Contains("\"View\""));
}

}  // namespace
}  // namespace kuralim
