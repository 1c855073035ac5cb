#pragma once

#include <QTest>

#include "client/databases/database_test.h"
#include "client/map/info_map_screen.h"
#include "client/map/map_window.h"

namespace kuralim::client {

/// The map of the pupil's database, which the pupil may therefore maintain.
class MapTest : public DatabaseTest {
protected:
    void OpenMap(EntryNumber entry = {}, const DrawingBoardFactory& makeBoard = {}) {
        screen.reset();
        open.emplace(state.link, info);
        const auto view = [this](const CTagRecord& record) { return viewed.insert(NumberOf(record)).second; };
        screen.emplace(nullptr, MapHost{state, *open, view, [] {}, [] {}}, makeBoard);
        screen->resize(800, 600);
        screen->show();
        ASSERT_TRUE(screen->Open(entry));
        Click(*screen, "▼");
    }

    CInfoMapWnd& Map() { return kit::Control<CInfoMapWnd>(*screen, "情報マップ"); }

    void Drag(QPoint from, QPoint to) {
        QTest::mousePress(Map().viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(Map().viewport(), to);
        QTest::mouseRelease(Map().viewport(), Qt::LeftButton, {}, to);
    }

    Path SharedPicture() const { return DatabaseFolder(state.settings.config.networkPath, info.catalog) / "MAP.PNG"; }

    CurrentDatabase info{.name = "生き物", .catalog = "D0001", .number = 1, .showNames = true};
    std::set<EntryNumber> viewed;
    std::optional<OpenDatabase> open;
    std::optional<CInfoMapDlg> screen;
};

}  // namespace kuralim::client
