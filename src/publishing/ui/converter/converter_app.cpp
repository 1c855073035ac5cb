#include "publishing/ui/converter/converter_app.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLoggingCategory>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "base/places.h"
#include "desktop/application.h"
#include "desktop/look.h"
#include "desktop/mascot_box.h"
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
        Refresh();
    }

    void ShowPhase(const Sjis& phase) override {
        setWindowTitle(ToQt(phase));
        Refresh();
    }

    void ShowItem(const Sjis& item) override {
        if (m_sinceRefresh.hasExpired(kRefreshMilliseconds)) {
            m_item->setText(m_item->fontMetrics().elidedText(ToQt(item), Qt::ElideMiddle, kItemWidth));
            Refresh();
        }
    }

    void Tell(const Sjis& caption, const Sjis& message) override {
        desktop::ShowMessage(this, ToQt(caption), ToQt(message));
    }

    void reject() override {}

private:
    static constexpr int kItemWidth = 380;
    static constexpr int kRefreshMilliseconds = 40;

    void Refresh() {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_sinceRefresh.start();
    }

    QLabel* m_item = new QLabel;
    QElapsedTimer m_sinceRefresh;
};

int Convert(Progress&& progress) {
    GuardSharedFolders(ProgramFolder());
    return BuildSite(LoadWebGenSettings(ProgramFolder()), progress) ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace

int WebGenMain(int argc, char** argv) {
    const bool watched = std::find(argv, argv + argc, std::string_view("-m")) != argv + argc;
    if (!watched) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Cron mails whatever is written, and Qt remarks on every session that has no desktop.
        QLoggingCategory::setFilterRules("default.warning=false");
    }
    // Not desktop::Application: it puts signals off until an event loop runs, and there is none here.
    const QApplication application(argc, argv);
    if (!watched) {
        return Convert(ConsoleProgress());
    }
    desktop::SetUpDesktop();
    return Convert(ProgressWindow());
}

}  // namespace kuralim::publishing
