#include "imaging/pictures/drawing.h"
#include "e2e/map/map_room.h"
#include "kit/qt/sample_pictures.h"

namespace kuralim {
namespace {

using kit::DesktopWindow;

class MapDrawing : public MapRoom {
protected:
    DesktopWindow BeginDrawing() { return OpenMap(kit::kTeacher).Click("マップをかこう").WaitForText("元にもどす"); }
    void Take(const QString& tool) { desktop.Window("道具").Click(tool); }

    static bool HasInk(const QImage& picture, const QRect& area) {
        QImage blank(area.size(), picture.format());
        blank.fill(Qt::white);
        return picture.copy(area) != blank;
    }

    static QImage Load(const Path& file) { return pictures::ToImage(pictures::LoadPictureFile(file).picture.dib); }
};

TEST_F(MapDrawing, ATeacherDrawsTheBackgroundAndASecondPcShowsIt) {
    school.Put(school.ObjectLibPath() / "DOG.PNG", kit::ArtworkPng("mascot/happy", 120));
    DesktopWindow map = BeginDrawing();
    map.DragThrough(kMap, {{50, 400}, {400, 420}, {700, 400}});
    const QSize view = map.Geometry(kMap).size();
    map.Drag(kMap, {60, 500}, {60, view.height() + 4}).Click("元にもどす");
    map.Drag(kMap, {30, 30}, {30, -60}).Click("元にもどす");

    Take("ぬりつぶしだ円");
    map.Click("道具").Click("色パレットを出そう");
    desktop.Window("どの色にする？").Click("ｸﾞﾗﾃﾞｰｼｮﾝ").Click("グラデーション16");
    map.Drag(kMap, {450, 100}, {750, 300});
    Take("文字");
    desktop.Window("文字を入れよう").WaitUntilActive().Type("ビオトープ").Click("次へ").WaitUntilClosed();
    map.ClickAt(kMap, {560, 340});
    Take("スタンプ");
    desktop.Window("どの絵・写真にする？")
        .Click("DOG.PNG")
        .Screenshot("board-chooser")
        .Click("決めた")
        .WaitUntilClosed();
    map.ClickAt(kMap, {900, 200}).Click("道具");
    desktop.Screenshot("board");
    map.Click("色パレットをかくそう").Press("Escape").Click("終わり");
    desktop.Window(kConfirm).Screenshot("board-finish").Click("はい");
    map.WaitForText("ならべる");
    LogOut(map);

    OpenMap(kit::kPupil).Screenshot("board-second-pc");
    const QImage shown = Load(Temp("pc30101") / "D0001.bmp");
    for (const QPoint drawn : {QPoint(400, 420), QPoint(600, 200), QPoint(560, 340), QPoint(900, 200)}) {
        EXPECT_TRUE(HasInk(shown, QRect(drawn, drawn).adjusted(-30, -30, 30, 30))) << drawn.x();
    }
    EXPECT_FALSE(HasInk(shown, QRect(0, 450, 200, 660)));
}

TEST_F(MapDrawing, WithoutTheServerTheDrawingStaysAndCanGoIntoMyFolder) {
    DesktopWindow map = BeginDrawing().Drag(kMap, {400, 300}, {500, 400});
    school.StopServer();
    map.Click("終わり");
    desktop.Window(kConfirm).Click("はい");
    desktop.Window("先生を呼んでください。").Click("はい");
    desktop.Window(kConfirm).WaitForText("サーバーとの通信に失敗しました。").Click("はい").WaitUntilClosed();

    map.Click("クリップボード").Click("これをクリップボードへうつそう");
    desktop.Window("ヒント").Screenshot("board-range-hint").Click("はい").WaitUntilClosed();
    Take("せんたく");
    for (int copy = 0; copy < 2; ++copy) {
        map.Drag(kMap, {380, 280}, {520, 420}).Click("フォルダ").Click("このコピーを自分のフォルダに入れよう");
        DesktopWindow put = desktop.Window("このコピーを自分のフォルダに入れよう");
        put.Enter("ファイル名", "LINE").Click("次へ").Click("ここに入れる").WaitUntilClosed();
    }
    desktop.Window(kConfirm).WaitForText("LINE0.PNG").Screenshot("board-free-name").Click("はい").WaitUntilClosed();
    map.Click("フォルダ").Click("自分のフォルダを整理しよう");
    desktop.Window("自分のフォルダの整理").Click("LINE0.PNG").Screenshot("board-organizer").Click("どんな内容？");
    desktop.Window("LINE0.PNG").Click("見た");
    const QImage copy = Load(school.NoteFolder(kit::kTeacher).Parent() / "MYFOLDER" / "LINE0.PNG");
    EXPECT_TRUE(HasInk(copy, QRect(60, 60, 20, 20)));
}

}  // namespace
}  // namespace kuralim
