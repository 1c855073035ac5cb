#include <QBuffer>
#include <QDirIterator>
#include <QElapsedTimer>

#include "e2e/map/map_room.h"
#include "kit/gif_builder.h"
#include "kit/qt/sample_pictures.h"
#include "paint/palettes/color_table.h"
#include "pictures/drawing.h"
#include "pictures/qt_text.h"

namespace kuralim {
namespace {

using kit::DesktopWindow;

class MapDrawing : public MapRoom {
protected:
    DesktopWindow BeginDrawing() { return OpenMap(kit::kTeacher).Click("マップをかこう").WaitForText("元にもどす"); }
    void Take(const QString& tool) { desktop.Window("道具").Click(tool); }

    /// The teacher puts a photograph of the school's pictures behind the map and takes a tool with the palette out.
    DesktopWindow DrawOverPhotograph(const Sjis& file, const QImage& photograph, const QString& tool) {
        school.Put(school.ObjectLibPath() / file, kit::PngOf(photograph));
        DesktopWindow map = BeginDrawing().Click("その他").Click("バックに絵・写真を入れよう");
        desktop.Window("どの絵・写真にする？").Click(ToQt(file)).Click("決めた").WaitUntilClosed();
        map.Click("道具").Click("色パレットを出そう");
        Take(tool);
        return map;
    }

    /// A stroke of each palette colour, in rows of seven `pitch` apart, where neither palette lies; gives the middle
    /// of each.
    std::vector<QPoint> DrawEachColour(DesktopWindow& map, QSize pitch, QPoint stroke) {
        DesktopWindow colours = desktop.Window("どの色にする？");
        const paint::CColorTable palette;
        std::vector<QPoint> middles;
        for (int i = 0; i < paint::CColorTable::kCount; ++i) {
            const QPoint start(250 + i % 7 * pitch.width(), 100 + i / 7 * pitch.height());
            colours.Click(paint::GetColorName(palette.GetColor(i)));
            map.Drag(kMap, start, start + stroke);
            middles.push_back(start + stroke / 2);
        }
        return middles;
    }

    /// Saves the drawing to the server and logs the teacher out.
    void SaveAndLeave(DesktopWindow& map) {
        map.Click("道具").Click("色パレットをかくそう").Press("Escape").Click("終わり");
        desktop.Window(kConfirm).Click("はい");
        map.WaitForText("ならべる");
        LogOut(map);
    }

    static bool HasInk(const QImage& picture, const QRect& area) {
        QImage blank(area.size(), picture.format());
        blank.fill(Qt::white);
        return picture.copy(area) != blank;
    }

    bool ServerHasPicture() const {
        QDirIterator files(ToQtPath(school.NetworkPath()), {"MAP.PNG"}, QDir::Files, QDirIterator::Subdirectories);
        return files.hasNext();
    }

    static QImage Load(const Path& file) { return pictures::ToImage(pictures::LoadPictureFile(file).picture.dib); }

    void Stamp(DesktopWindow& map, const QString& file, QPoint where) {
        Take("スタンプ");
        desktop.Window("どの絵・写真にする？").Click(file).Click("決めた").WaitUntilClosed();
        map.ClickAt(kMap, where);
    }

    static bool IsNear(QRgb shown, QRgb expected) {
        const auto near = [](int a, int b) { return std::abs(a - b) <= 8; };
        return near(qRed(shown), qRed(expected)) && near(qGreen(shown), qGreen(expected)) &&
               near(qBlue(shown), qBlue(expected));
    }
};

TEST_F(MapDrawing, StampsLetAColouredGroundShowThrough) {
    school.Put(school.ObjectLibPath() / "GLASS.PNG", kit::SolidPng(100, 100, QColor(255, 0, 0, 128)));
    kit::GifImage frame{.width = 100, .height = 100, .transparentIndex = 1};
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            frame.indices.push_back(std::min({x, y, 99 - x, 99 - y}) < 20 ? 0 : 1);
        }
    }
    school.Put(school.ObjectLibPath() / "FRAME.GIF", kit::BuildGif(100, 100, {0xFF0000, 0x000000}, {frame}));
    DesktopWindow map = BeginDrawing();
    map.Click("道具").Click("色パレットを出そう");
    desktop.Window("どの色にする？").Click("黄色");
    Take("ぬりつぶし四角形");
    map.Drag(kMap, {100, 100}, {700, 400});
    // A stamp lands with its top-left corner where it is put.
    Stamp(map, "GLASS.PNG", {200, 200});
    Stamp(map, "FRAME.GIF", {450, 200});
    map.Screenshot("board-stamps");

    const QImage shown = map.Grab(kMap);
    EXPECT_PRED2(IsNear, shown.pixel(250, 250), qRgb(255, 127, 0));
    EXPECT_PRED2(IsNear, shown.pixel(500, 250), qRgb(255, 255, 0));
    EXPECT_PRED2(IsNear, shown.pixel(460, 250), qRgb(255, 0, 0));
    EXPECT_PRED2(IsNear, shown.pixel(150, 150), qRgb(255, 255, 0));
}

TEST_F(MapDrawing, AnAnimationLoopsInThePreview) {
    const std::uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF};
    std::vector<kit::GifImage> frames;
    for (const std::uint8_t index : {0, 1, 2}) {
        // A second each: a grab that a loaded machine holds up for longer would miss a frame, which looks like going
        // backwards.
        frames.push_back({.width = 120, .height = 90, .indices = {index}, .delay = 100});
    }
    school.Put(school.NoteFolder(kit::kTeacher).Parent() / "MYFOLDER" / "ANIM.GIF",
               kit::BuildGif(120, 90, {std::begin(colours), std::end(colours)}, frames));
    DesktopWindow map = BeginDrawing();
    map.Click("フォルダ").Click("自分のフォルダを整理しよう");
    desktop.Window("自分のフォルダの整理").Click("ANIM.GIF").Click("どんな内容？");
    DesktopWindow preview = desktop.Window("ANIM.GIF");

    // Frames come in the file's order and start again after the last; a slow screenshot may miss one.
    std::vector<int> seen;
    QElapsedTimer clock;
    clock.start();
    while (seen.size() < 5 && clock.elapsed() < 40'000) {
        const QImage picture = preview.Grab("絵・写真");
        const QRgb middle = picture.pixel(picture.rect().center()) & 0xFFFFFF;
        const auto* found = std::find(std::begin(colours), std::end(colours), middle);
        const int frame = static_cast<int>(found - std::begin(colours));
        if (found != std::end(colours) && (seen.empty() || seen.back() != frame)) {
            preview.Screenshot(QString("preview-frame-%1").arg(seen.size()));
            seen.push_back(frame);
        }
    }
    ASSERT_EQ(seen.size(), 5U);
    for (std::size_t i = 1; i < seen.size(); ++i) {
        EXPECT_NE(seen[i], (seen[i - 1] + 2) % 3) << "went backwards at " << i;
    }
    EXPECT_THAT(seen, testing::Contains(0));
    EXPECT_THAT(seen, testing::Contains(2));
    preview.Click("見た");
}

TEST_F(MapDrawing, AHugePhotographNeedsTheLimitOffAndACutPictureDrawsNothing) {
    QImage photograph(4000, 3000, QImage::Format_RGB32);
    photograph.fill(QColor(0, 128, 255));
    QBuffer jpeg;
    photograph.save(&jpeg, "JPEG");
    school.Put(school.ObjectLibPath() / "HUGE.JPG", ToBytes(jpeg.data().toStdString()));
    const Bytes png = kit::SolidPng(80, 80, Qt::red);
    school.Put(school.ObjectLibPath() / "CUT.PNG", ByteView(png).first(png.size() / 2));
    DesktopWindow map = BeginDrawing();

    Take("スタンプ");
    desktop.Window("どの絵・写真にする？").Click("HUGE.JPG").Click("決めた");
    desktop.Window(kConfirm).WaitForText("サイズが大きすぎて").Screenshot("board-too-large").Press("Return");
    Stamp(map, "CUT.PNG", {300, 300});
    map.Screenshot("board-cut");
    EXPECT_PRED2(IsNear, map.Grab(kMap).pixel(340, 340), qRgb(255, 255, 255));

    ASSERT_TRUE(school.Client().Set("Editer", "DDBLimit", "OFF"));
    Stamp(map, "HUGE.JPG", {300, 300});
    map.Screenshot("board-huge");
    EXPECT_PRED2(IsNear, map.Grab(kMap).pixel(340, 340), qRgb(0, 128, 255));
}

TEST_F(MapDrawing, ATeacherDrawsTheBackgroundAndASecondPcShowsIt) {
    school.Put(school.ObjectLibPath() / "DOG.PNG", kit::ArtworkPng("mascot/happy", 120));
    DesktopWindow map = BeginDrawing();
    map.DragThrough(kMap, {{50, 400}, {400, 420}, {700, 400}});
    const QSize view = map.Geometry(kMap).size();
    map.Drag(kMap, {60, 500}, {60, view.height() + 60}).Screenshot("board-past-edge").Click("元にもどす");
    map.Screenshot("board-past-edge-undone");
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
    const Path copy = Temp("pc30101") / "D0001.bmp";
    EXPECT_EQ(pictures::LoadPictureFile(copy).picture.dib.BitCount(), 8);
    const QImage shown = Load(copy);
    for (const QPoint drawn : {QPoint(400, 420), QPoint(600, 200), QPoint(560, 340), QPoint(900, 200)}) {
        EXPECT_TRUE(HasInk(shown, QRect(drawn, drawn).adjusted(-30, -30, 30, 30))) << drawn.x();
    }
    EXPECT_FALSE(HasInk(shown, QRect(0, 450, 200, 660)));
}

TEST_F(MapDrawing, StrokesInEveryPaletteColourOverAPhotographLookTheSameOnASecondPc) {
    QImage photograph(1100, 650, QImage::Format_RGB32);
    for (int y = 0; y < photograph.height(); ++y) {
        for (int x = 0; x < photograph.width(); ++x) {
            photograph.setPixel(x, y, qRgb(x % 256, y % 256, (x / 4 + y / 3) % 256));
        }
    }
    DesktopWindow map = DrawOverPhotograph("FIELD.PNG", photograph, "ぬりつぶし四角形");
    const std::vector<QPoint> patches = DrawEachColour(map, {110, 110}, {70, 60});
    const paint::CColorTable palette;
    map.Screenshot("colours-first-pc");
    const QImage drawn = map.Grab(kMap);
    SaveAndLeave(map);

    DesktopWindow second = OpenMap(kit::kPupil).Screenshot("colours-second-pc");
    const QImage copy = Load(Temp("pc30101") / "D0001.bmp");
    const QImage shown = second.Grab(kMap);
    const auto name = [](const QImage& image, QPoint point) { return image.pixelColor(point).name().toStdString(); };
    for (int i = 0; i < paint::CColorTable::kCount; ++i) {
        const std::string wanted = QColor(pictures::ToPixel(palette.GetColor(i))).name().toStdString();
        EXPECT_EQ(name(drawn, patches[i]), wanted) << i;
        EXPECT_EQ(name(copy, patches[i]), wanted) << i;
        EXPECT_EQ(name(shown, patches[i]), wanted) << i;
    }
    // The photograph itself went down to 256 colours.
    int changed = 0;
    for (int x = 0; x < photograph.width(); ++x) {
        changed += copy.pixel(x, 640) != photograph.pixel(x, 640);
    }
    EXPECT_GT(changed, photograph.width() / 2);
}

TEST_F(MapDrawing, PencilLinesInEveryPaletteColourLeaveASepiaPhotographAsItWasOnASecondPc) {
    // Brown tones with a grain, and nothing near the palette's bright colours: their few pixels must not take the
    // places of the tones that the photograph is made of.
    QImage photograph(1100, 650, QImage::Format_RGB32);
    for (int y = 0; y < photograph.height(); ++y) {
        for (int x = 0; x < photograph.width(); ++x) {
            const int value = (x * 255 / photograph.width() + y / 5) % 256;
            const int grain = (x * 7 + y * 13) % 9 - 4;
            const auto channel = [&](int percent) { return std::clamp(value * percent / 100 + grain, 0, 255); };
            photograph.setPixel(x, y, qRgb(channel(100), channel(85), channel(60)));
        }
    }
    DesktopWindow map = DrawOverPhotograph("SEPIA.PNG", photograph, "えんぴつ");
    const std::vector<QPoint> lines = DrawEachColour(map, {110, 40}, {60, 0});
    const paint::CColorTable palette;
    map.Screenshot("colours-sepia-first-pc");
    SaveAndLeave(map);

    OpenMap(kit::kPupil).Screenshot("colours-sepia-second-pc");
    const QImage copy = Load(Temp("pc30101") / "D0001.bmp");
    for (int i = 0; i < paint::CColorTable::kCount; ++i) {
        EXPECT_EQ(copy.pixelColor(lines[i]).name(), QColor(pictures::ToPixel(palette.GetColor(i))).name()) << i;
    }
    // Below the lines the photograph went down to 256 colours, each tone near its own.
    int stained = 0;
    for (int y = 300; y < photograph.height(); ++y) {
        for (int x = 0; x < photograph.width(); ++x) {
            const QRgb was = photograph.pixel(x, y);
            const QRgb now = copy.pixel(x, y);
            stained += std::abs(qRed(was) - qRed(now)) + std::abs(qGreen(was) - qGreen(now)) +
                           std::abs(qBlue(was) - qBlue(now)) >
                       24;
        }
    }
    EXPECT_EQ(stained, 0);
}

TEST_F(MapDrawing, TenSavesOverAPhotographOnTwoPcsLeaveWhatNobodyDrewOnAsAfterTheFirst) {
    QImage photograph(1100, 650, QImage::Format_RGB32);
    for (int y = 0; y < photograph.height(); ++y) {
        for (int x = 0; x < photograph.width(); ++x) {
            photograph.setPixel(x, y, qRgb(x % 256, y % 256, (x / 4 + y / 3) % 256));
        }
    }
    const paint::CColorTable palette;
    // Each save a rectangle in another palette colour, and once a small photograph as a stamp, which brings hundreds
    // of colours of its own.
    QImage small(60, 40, QImage::Format_RGB32);
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x) {
            small.setPixel(x, y, qRgb(255 - x * 3, 40 + y * 5, 128 + x * y % 97));
        }
    }
    school.Put(school.ObjectLibPath() / "SMALL.PNG", kit::PngOf(small));
    constexpr int kStampSave = 5;
    const auto strokeIn = [&](DesktopWindow& map, int save) {
        const QPoint start(250 + save * 70, 100 + save % 2 * 60);
        if (save == kStampSave) {
            Stamp(map, "SMALL.PNG", start);
            return QRect(start, start).adjusted(-70, -50, 70, 50);
        }
        desktop.Window("どの色にする？").Click(paint::GetColorName(palette.GetColor(save * 5 % palette.kCount)));
        map.Drag(kMap, start, start + QPoint(40, 30));
        return QRect(start, start + QPoint(40, 30));
    };
    const auto onServer = [&] {
        QDirIterator files(ToQtPath(school.NetworkPath()), {"MAP.PNG"}, QDir::Files, QDirIterator::Subdirectories);
        return Load(ToPath(files.next())).convertToFormat(QImage::Format_RGB32);
    };
    DesktopWindow map = DrawOverPhotograph("FIELD.PNG", photograph, "ぬりつぶし四角形");
    std::vector<QRect> strokes{strokeIn(map, 0)};
    SaveAndLeave(map);
    const QImage first = onServer();

    for (int save = 1; save < 10; ++save) {
        // The teacher's own PC and another one take turns.
        DesktopWindow again = OpenMap(kit::kTeacher, save % 2 == 1 ? Sjis("pc2") : Sjis());
        again.Click("マップをかこう").WaitForText("元にもどす").Click("道具").Click("色パレットを出そう");
        Take("ぬりつぶし四角形");
        strokes.push_back(strokeIn(again, save));
        SaveAndLeave(again);

        const QImage saved = onServer();
        int moved = 0;
        for (int y = 0; y < saved.height(); ++y) {
            for (int x = 0; x < saved.width(); ++x) {
                const bool drawnOn = std::ranges::any_of(
                    strokes, [&](const QRect& stroke) { return stroke.adjusted(-4, -4, 4, 4).contains(x, y); });
                moved += !drawnOn && saved.pixel(x, y) != first.pixel(x, y);
            }
        }
        EXPECT_EQ(moved, 0) << "save " << save + 1;
        for (int i = 0; i <= save; ++i) {
            if (i == kStampSave) {
                continue;
            }
            EXPECT_EQ(saved.pixelColor(strokes[i].center()).name(),
                      QColor(pictures::ToPixel(palette.GetColor(i * 5 % palette.kCount))).name())
                << "save " << save + 1 << ", stroke " << i;
        }
    }
    OpenMap(kit::kPupil).Screenshot("ten-saves-second-pc");
    EXPECT_EQ(Load(Temp("pc30101") / "D0001.bmp").convertToFormat(QImage::Format_RGB32), onServer());
}

TEST_F(MapDrawing, APhotoFromAnotherFolderBecomesTheBackgroundAndClearingDeletesIt) {
    const Path photos = school.Root() / "photos";
    school.Put(photos / "FIELD.PNG", kit::SolidPng(300, 200, QColor(0, 160, 0)));
    ASSERT_TRUE(school.Client().Set("Editer", "DefEtcFolder", photos.Text()));
    DesktopWindow map = BeginDrawing().Click("その他").Click("バックに絵・写真を入れよう");
    desktop.Window("どの絵・写真にする？").Click("その他");
    desktop.Window("ファイルのあるところを指定してください。").Screenshot("board-location").Click("次へ");
    desktop.Window("どの絵・写真にする？").Click("FIELD.PNG").Click("決めた").WaitUntilClosed();
    map.Screenshot("board-background");
    EXPECT_PRED2(IsNear, map.Grab(kMap).pixel(150, 100), qRgb(0, 160, 0));
    map.Click("終わり");
    desktop.Window(kConfirm).Click("はい");
    map.WaitForText("ならべる");
    EXPECT_TRUE(ServerHasPicture());

    map.Click("マップをかこう").WaitForText("元にもどす").Click("その他").Click("バックを全部消してしまおう");
    desktop.Window(kConfirm).Screenshot("board-clear").Click("はい");
    map.Click("終わり");
    desktop.Window(kConfirm).Click("はい");
    map.WaitForText("ならべる").Screenshot("board-cleared");
    EXPECT_PRED2(IsNear, map.Grab(kMap).pixel(150, 100), qRgb(255, 255, 255));
    EXPECT_FALSE(ServerHasPicture());
}

TEST_F(MapDrawing, WithoutTheServerTheDrawingStaysAndCanGoIntoMyFolder) {
    DesktopWindow map = BeginDrawing().Drag(kMap, {400, 300}, {500, 400});
    school.StopServer();
    map.Click("終わり");
    desktop.Window(kConfirm).Click("はい");
    desktop.Window("先生を呼んでください。").Click("はい");
    desktop.Window(kConfirm)
        .WaitForText("サーバーとの通信に失敗しました。")
        .Screenshot("board-not-saved")
        .Click("はい")
        .WaitUntilClosed();
    map.WaitForText("元にもどす").Screenshot("board-still-drawing");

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
