#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <functional>

#include "kit/gif_builder.h"
#include "kit/note_builder.h"
#include "kit/places.h"
#include "kit/qt/dialog_driver.h"
#include "kit/qt/widgets.h"
#include "page/animations.h"
#include "pictures/qt_text.h"
#include "viewer/frame/main_frame.h"

namespace kuralim::viewer {

inline constexpr char kBox[] = "確認（かくにん）";

/// A note whose pages read "1", "2" and so on.
inline kit::NoteBuilder NumberedPages(int count, const Sjis& title = "ノート") {
    kit::NoteBuilder note(title);
    note.Text("1");
    for (int page = 2; page <= count; ++page) {
        note.NewPage().Text(Sjis::Number(page));
    }
    return note;
}

/// A GIF of 8 x 8 pixels that shows red and blue in turn, each for less than the view's step of moving pictures.
inline Bytes BlinkingGif() {
    return kit::BuildGif(
        8, 8, {0xFF0000, 0x0000FF},
        {{.width = 8, .height = 8, .indices = {0}, .delay = 5}, {.width = 8, .height = 8, .indices = {1}, .delay = 5}});
}

/// Whether what `shown` gives changes as the view steps its moving pictures, however late the steps come.
inline bool Moves(const std::function<QColor()>& shown) {
    const QColor first = shown();
    return kit::ProcessEventsUntil([&] { return shown() != first; });
}

/// Whether what `shown` gives stays as it is for `steps` steps of the view's moving pictures, each of which would
/// change it. A clock of the view's own interval counts them on the window thread, where it runs as late as the view's
/// on a loaded machine, so that a slow machine cannot pass for a stop. False too when the steps do not come in a
/// generous time.
inline bool StandsStill(const std::function<QColor()>& shown, int steps = 8) {
    const QColor first = shown();
    int ticks = 0;
    QTimer clock;
    clock.setInterval(page::kAnimationInterval);
    QObject::connect(&clock, &QTimer::timeout, [&ticks] { ++ticks; });
    clock.start();
    bool still = true;
    const bool counted = kit::ProcessEventsUntil([&] {
        still = still && shown() == first;
        return !still || ticks >= steps;
    });
    return counted && still;
}

/// A client screen that writes down the commands it gets.
struct ClientScreen {
    explicit ClientScreen(const QString& caption) { window.setWindowTitle(caption); }

    /// Waits for the `count`th command.
    std::pair<int, int> Command(std::size_t count) {
        EXPECT_TRUE(kit::ProcessEventsUntil([&] { return commands.size() >= count; }));
        return commands.at(count - 1);
    }

    QWidget window;
    std::vector<std::pair<int, int>> commands;
    desktop::WindowLink link{window, {}, [this](const auto& got) { commands.emplace_back(got.id, got.value); }};
};

/// A viewer in this process, on a PC of its own.
class ViewerTest : public testing::Test {
protected:
    bool Start(const Path& note, QStringList switches = {}) {
        frame.reset();
        document = std::make_unique<CKrbrowsDoc>(ParseCommandLine(switches << ToQtPath(note)), LoadSettings());
        frame = std::make_unique<CMainFrame>(*document);
        return frame->Start();
    }

    void Show(const kit::NoteBuilder& note, const QStringList& switches = {}) {
        ASSERT_TRUE(Start(note.Save(notes / "C0001000.NTD"), switches));
    }

    void Configure(const Sjis& text) { pc.home.Put("KRDESKCL.INI", text); }
    CKrbrowsView& View() { return frame->View(); }
    Sjis PageText() { return View().Page().text; }

    /// Clicks the page's hotspot with that index.
    void ClickHotspot(std::size_t index = 0) {
        QTest::mouseClick(&View(), Qt::LeftButton, {}, View().Page().hotspots.at(index).area.center());
    }

    const kit::TestPc pc;
    const kit::ScratchFolder notes;
    kit::DialogDriver dialogs;
    std::unique_ptr<CKrbrowsDoc> document;
    std::unique_ptr<CMainFrame> frame;
};

}  // namespace kuralim::viewer
