#include "client/shell/menu/krdesk_view.h"

#include <QApplication>
#include <QMenuBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "base/files.h"
#include "base/places.h"
#include "client/shell/frame/window_frame.h"
#include "client/shell/login/login_sequence.h"
#include "client/shell/menu/background.h"
#include "client/shell/menu/start_menus.h"
#include "client/shell/menu/start_screen.h"
#include "client/shell/menu/teacher_menu.h"
#include "desktop/clipboard.h"
#include "desktop/input_method.h"

namespace kuralim::client {
namespace {

/// Tells the menu program that passed a login number that this user is done.
constexpr int kExitAfterSession = 1;

Path StartBackgroundFile() {
    return ProgramFolder() / "KRDESK.BMP";
}

Path MenuBackgroundFile() {
    return ProgramFolder() / "KRDESKB.BMP";
}

void ShowWindow(QWidget* window) {
    window->show();
    // Showing queues a repaint of every widget, which would paint the screen once more after it first appears.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

}  // namespace

CKrdeskView::CKrdeskView(WindowFrame& frame, ClientState& state, ClientLaunch launch)
    : m_frame(frame), m_state(state), m_launch(std::move(launch)), m_pages(new QStackedLayout) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->setSpacing(0);
    layout->addLayout(m_pages, 1);
    // A login without dialogs needs the start screen only if it fails, and building it would delay the main menu.
    if (m_state.settings.login.autoLogin == AutoLogin::Silent) {
        HoldStartSize();
        if (const Path background = MenuBackgroundFile(); IsFile(background)) {
            m_menuBackground.emplace(background);  // read while the login runs
        }
    } else {
        ResetToStart();
    }
}

CKrdeskView::~CKrdeskView() {
    if (m_menuScreen != nullptr) {
        EndSession();
    }
}

void CKrdeskView::OnInitialUpdate() {
    // A login without dialogs needs the start screen only if it fails, or while the server keeps it waiting: the
    // pupil then sees what a login begun with 始めよう shows meanwhile. A dialog that it opens stands alone.
    const bool isSilent = m_state.settings.login.autoLogin == AutoLogin::Silent;
    if (isSilent) {
        m_state.link.SetBeforeLongWait([this] {
            if (!window()->isVisible() && QApplication::activeModalWidget() == nullptr) {
                ResetToStart();
                // A box about the picture would run the windows in the middle of the exchange; it comes, as
                // before, once the login has failed.
                m_startScreen->SetBackground(LoadBackgroundQuietly(StartBackgroundFile()));
                ShowWindow(window());
            }
        });
        OnStart();
        m_state.link.SetBeforeLongWait({});
    }
    if (m_menuScreen == nullptr && m_startScreen != nullptr && window()->isVisible()) {
        m_startScreen->SetBackground(LoadBackground(this, StartBackgroundFile()));
    }
    if (!isSilent && m_launch.loginNumber != 0) {
        OnStart();
    }
}

void CKrdeskView::OnStart() {
    const bool ctrlHeld = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    switch (LoginSequence(this, m_state, m_launch.loginNumber, ctrlHeld).Run()) {
    case LoginResult::LoggedIn:
        desktop::ForgetCopies();  // the session before may have ended without a logout
        ShowMainMenu();
        ShowWindow(window());
        break;
    case LoginResult::Stopped:
        if (m_startScreen == nullptr) {
            ResetToStart();
        } else {
            m_startScreen->SetSchoolName(m_state.settings.system.schoolName);
        }
        ShowWindow(window());
        break;
    case LoginResult::Declined: EndProgram(kExitAfterSession); break;
    case LoginResult::GaveUp: EndProgram(0); break;
    }
}

void CKrdeskView::OnQuit() {
    if (IsToolRunning()) {
        return;
    }
    if (m_menuScreen == nullptr) {
        EndProgram(0);
        return;
    }
    m_state.link.NetLogout();
    desktop::SetImeOpen(false);
    EndSession();
    if (m_launch.loginNumber != 0) {
        EndProgram(kExitAfterSession);
    } else {
        ResetToStart();
    }
}

void CKrdeskView::ResetToStart() {
    HoldStartSize();
    ClearMenuBar();
    AddStartMenus(MenuBar(), m_state, [this] { OnStart(); });
    MenuBar().show();
    if (m_startScreen == nullptr) {
        m_startScreen = new StartScreen([this] { OnStart(); }, [this] { OnQuit(); });
        m_pages->addWidget(m_startScreen);
    }
    m_startScreen->SetSchoolName(m_state.settings.system.schoolName);
    m_pages->setCurrentWidget(m_startScreen);
}

void CKrdeskView::HoldStartSize() {
    m_state.sizeMode = m_state.settings.menu.sizeMode;
    m_frame.HoldSize(SizeMode::Small);
}

void CKrdeskView::ShowMainMenu() {
    ClearMenuBar();
    if (m_state.session.isTeacher) {
        AddTeacherMenu(MenuBar(), m_state);
    }
    if (m_menuBar != nullptr) {
        m_menuBar->setVisible(!m_menuBar->actions().isEmpty());
    }

    QPixmap background;
    if (m_menuBackground) {
        background = m_menuBackground->Take(this);
        m_menuBackground.reset();
    } else if (IsFile(MenuBackgroundFile())) {
        background = LoadBackground(this, MenuBackgroundFile());
    }
    m_menuScreen = new MenuScreen(m_state, m_launch.screens, background, [this] { OnQuit(); });
    m_pages->addWidget(m_menuScreen);
    m_pages->setCurrentWidget(m_menuScreen);
    m_frame.HoldSize(std::nullopt);

    m_myFolder.emplace(m_state.settings, m_state.session);
    if (m_state.settings.system.fep) {
        desktop::SetImeOpen(true);
    }
}

QMenuBar& CKrdeskView::MenuBar() {
    if (m_menuBar == nullptr) {
        // Made only when needed: a menu bar loads Qt's picture plug-ins, and a pupil's main menu has none.
        m_menuBar = new QMenuBar;
        static_cast<QBoxLayout*>(layout())->insertWidget(0, m_menuBar);
    }
    return *m_menuBar;
}

void CKrdeskView::ClearMenuBar() {
    if (m_menuBar == nullptr) {
        return;
    }
    for (const QAction* title : m_menuBar->actions()) {
        title->menu()->deleteLater();  // one of its commands may be running
    }
    m_menuBar->clear();
}

void CKrdeskView::EndSession() {
    m_state.link.NetClose();
    m_state.session = {};
    m_myFolder.reset();
    desktop::ForgetCopies();
    RemoveFile(SessionFilePath()).Ignore();
    for (const FileInfo& boardCache : ListFiles(TempFolder(), "kr*.bbs")) {
        RemoveFile(boardCache.path).Ignore();
    }
    m_pages->removeWidget(m_menuScreen);
    std::exchange(m_menuScreen, nullptr)->deleteLater();
}

void CKrdeskView::EndProgram(int exitCode) {
    window()->hide();
    m_launch.endProgram(exitCode);
}

}  // namespace kuralim::client
