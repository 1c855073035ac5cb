#include "publishing/ui/converter/converter_app.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <system_error>
#include <thread>

#include "base/places.h"
#include "desktop/application.h"
#include "desktop/image_workers.h"
#include "desktop/look.h"
#include "desktop/mascot_box.h"
#include "desktop/waiting.h"
#include "formats/hand_edited_files.h"
#include "formats/shared_folders.h"
#include "pictures/qt_text.h"
#include "publishing/pages/site/site.h"

namespace kuralim::publishing {
namespace {

class ConsoleProgress : public Progress {
public:
    void Tell(const Sjis& caption, const Sjis& message) override { std::cerr << caption << ": " << message << '\n'; }
};

/// Takes no input: a conversion cannot be interrupted from here.
class ProgressWindow : public QDialog, public Progress {
public:
    ProgressWindow() {
        setWindowTitle("HTML変換中...");
        m_item->setTextFormat(Qt::PlainText);
        m_item->setFixedWidth(kItemWidth);
        auto* layout = new QHBoxLayout(this);
        layout->addWidget(desktop::PictureLabel("common/globe", {48, 48}));
        layout->addWidget(m_item);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        adjustSize();
        move(screen()->availableGeometry().center() - rect().center());
        show();
        m_sinceRefresh.start();
        m_late.setSingleShot(true);
        connect(&m_late, &QTimer::timeout, this, [this] { ShowLatest(); });
    }

    void ShowPhase(const Sjis& phase) override {
        setWindowTitle(ToQt(phase));
        m_sinceRefresh.start();
    }

    /// One that comes too soon is shown when its time has come, unless another has come meanwhile: the run may stop
    /// at it, for a message about it, say.
    void ShowItem(const Sjis& item) override {
        m_latest = ToQt(item);
        if (m_sinceRefresh.hasExpired(kRefreshMilliseconds)) {
            ShowLatest();
        } else if (!m_late.isActive()) {
            m_late.start(static_cast<int>(kRefreshMilliseconds - m_sinceRefresh.elapsed()));
        }
    }

    void Tell(const Sjis& caption, const Sjis& message) override {
        desktop::ShowMessage(this, ToQt(caption), ToQt(message));
    }

    void reject() override {}

private:
    static constexpr int kItemWidth = 380;
    /// The item shown changes no more often than this.
    static constexpr int kRefreshMilliseconds = 40;

    void ShowLatest() {
        m_late.stop();
        m_item->setText(m_item->fontMetrics().elidedText(m_latest, Qt::ElideMiddle, kItemWidth));
        m_sinceRefresh.start();
    }

    QLabel* m_item = new QLabel;
    QElapsedTimer m_sinceRefresh;
    QString m_latest;
    QTimer m_late;
};

/// The site is built on a thread of its own, so that the window repaints meanwhile, also while the build waits for
/// another to end. Notes are drawn on the window thread, to which their fonts belong, and the window is told from
/// there; a message holds the build until it is answered.
class WatchedBuild : public Progress, public NoteDrawing {
public:
    explicit WatchedBuild(ProgressWindow& window) : m_progress(window) {}

    void ShowPhase(const Sjis& phase) override {
        m_window.Run([&] { m_progress.ShowPhase(phase); });
    }
    void ShowItem(const Sjis& item) override {
        m_window.Post([this, item] { m_progress.ShowItem(item); });
    }
    void Tell(const Sjis& caption, const Sjis& message) override {
        m_window.Run([&] { m_progress.Tell(caption, message); });
    }
    bool Draw(const std::function<bool(page::GlyphFonts&)>& draw) override {
        return m_window.Run([&] { return NoteDrawing::Draw(draw); });
    }

private:
    ProgressWindow& m_progress;
    desktop::WindowThread m_window;
};

/// Qt shows windows on X with a thread of its own for the window system's events: where none can start, the window
/// would never be drawn, and a message in it never answered.
bool ThreadCanStart() {
    try {
        std::thread([] {}).join();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

bool Build(Progress& progress, NoteDrawing& drawing) {
    GuardSharedFolders(ProgramFolder());
    return BuildSite(LoadWebGenSettings(ProgramFolder()), progress, drawing);
}

}  // namespace

int WebGenMain(int argc, char** argv) {
    const bool watched = std::find(argv, argv + argc, std::string_view("-m")) != argv + argc;
    if (!watched) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Cron mails whatever is written, and Qt remarks on every session that has no desktop.
        QLoggingCategory::setFilterRules("default.warning=false");
    }
    if (watched && !ThreadCanStart()) {
        // The site is left as it was.
        std::cerr << "KRWEBGEN: no thread can start, for want of memory or of threads: the windows cannot be shown\n";
        return EXIT_FAILURE;
    }
    CheckHandEditedFiles();
    // Not desktop::Application: it puts signals off until an event loop runs, and there is none here.
    const QApplication application(argc, argv);
    // Without one worker, the first large picture would never be drawn, and the build never end.
    if (!desktop::KeepImageWorkers()) {
        // Also from cron, where no window was to be shown.
        std::cerr << "KRWEBGEN: no thread can start, for want of memory or of threads: the pictures cannot be drawn, "
                     "and the site is left as it was\n";
        desktop::EndWhereWorkersAreMissing(EXIT_FAILURE);
        return EXIT_FAILURE;
    }
    if (!watched) {
        ConsoleProgress progress;
        NoteDrawing drawing;
        const int code = Build(progress, drawing) ? EXIT_SUCCESS : EXIT_FAILURE;
        desktop::EndWhereWorkersAreMissing(code);
        return code;
    }
    desktop::SetUpDesktop();
    const int code = WatchedRun();
    desktop::EndWhereWorkersAreMissing(code);
    return code;
}

int WatchedRun() {
    ProgressWindow window;
    WatchedBuild build(window);
    try {
        return desktop::WaitForWork([&build] { return Build(build, build); }) ? EXIT_SUCCESS : EXIT_FAILURE;
    } catch (const std::system_error&) {
        // The thread that builds could not start, for want of memory or of threads: the site is left as it was.
        window.Tell("ERR", "メモリーが足りません。");
        return EXIT_FAILURE;
    }
}

}  // namespace kuralim::publishing
