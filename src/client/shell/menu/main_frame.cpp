#include "client/shell/menu/main_frame.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "base/files.h"
#include "base/places.h"
#include "client/shell/frame/size_mode.h"
#include "client/shell/frame/window_frame.h"
#include "client/shell/login/login_sequence.h"
#include "client/shell/menu/background.h"
#include "client/shell/menu/desktop_cover.h"
#include "client/shell/menu/start_menus.h"
#include "client/shell/menu/start_screen.h"
#include "client/shell/menu/teacher_menu.h"
#include "desktop/input_method.h"
#include "desktop/window_names.h"

namespace kuralim::client {
namespace {

/// Tells the menu program that passed a login number that this user is done.
constexpr int kExitAfterSession = 1;

}  // namespace

CMainFrame::CMainFrame(ClientState& state, MenuScreens screens, int loginNumber, std::function<void(int)> endProgram)
    : m_state(state),
      m_screens(std::move(screens)),
      m_loginNumber(loginNumber),
      m_endProgram(std::move(endProgram)),
      m_frame(new WindowFrame(*this, state)),
      m_menuBar(new QMenuBar),
      m_pages(new QStackedLayout),
      m_startScreen(new StartScreen([this] { OnStart(); }, [this] { OnQuit(); })),
      m_windowLink(*this, desktop::kClientWindowClass, [this](const auto& command) { OnCommand(command); }) {
    setWindowTitle("クラリム");
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->setContentsMargins({});
    layout->setSpacing(0);
    layout->addWidget(m_frame);
    layout->addWidget(m_menuBar);
    layout->addLayout(m_pages, 1);
    m_pages->addWidget(m_startScreen);

    state.settings.sizeMode = ClampSizeMode(state.settings.sizeMode, screen()->geometry().width());
    ShowStartScreen();
}

CMainFrame::~CMainFrame() {
    if (m_menuScreen != nullptr) {
        EndSession();
    }
}

void CMainFrame::Open() {
    if (m_state.settings.desktopCover) {
        m_cover = std::make_unique<CDesktopCoverDlg>();
        m_cover->show();
    }
    // A login without dialogs would only let the start screen flash up.
    if (m_state.settings.autoLogin != AutoLogin::Silent) {
        show();
    }
    QTimer::singleShot(0, this, [this] {
        m_startScreen->SetBackground(LoadBackground(this, ProgramFolder() / "KRDESK.BMP"));
        if (m_loginNumber != 0) {
            OnStart();
        }
    });
}

void CMainFrame::OnStart() {
    const bool ctrlHeld = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    switch (LoginSequence(this, m_state, m_loginNumber, ctrlHeld).Run()) {
    case LoginResult::LoggedIn:
        ShowMainMenu();
        show();
        break;
    case LoginResult::Stopped:
        m_startScreen->SetSchoolName(m_state.settings.schoolName);
        show();
        break;
    case LoginResult::Declined: EndProgram(kExitAfterSession); break;
    case LoginResult::GaveUp: EndProgram(0); break;
    }
}

void CMainFrame::OnQuit() {
    if (IsToolRunning()) {
        return;
    }
    if (m_menuScreen == nullptr) {
        EndProgram(0);
        return;
    }
    Logout();
    if (m_loginNumber != 0) {
        EndProgram(kExitAfterSession);
    } else {
        ShowStartScreen();
    }
}

void CMainFrame::OnCommand(const desktop::WindowCommand& command) {
    if (command.id == desktop::kCommandSettingsChanged) {
        m_state.link.NetSendFrame("180 SetMinnaAddress");
    } else if (command.id == desktop::kCommandViewerDisplayMode && m_state.settings.keepViewerMode) {
        m_state.viewerFullScreen = command.value != 0;
    }
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (m_menuScreen == nullptr) {
        EndProgram(0);
    } else {
        OnQuit();
    }
}

void CMainFrame::ShowStartScreen() {
    m_state.sizeMode = m_state.settings.sizeMode;
    m_frame->HoldSize(SizeMode::Small);
    ClearMenuBar();
    AddStartMenus(*m_menuBar, m_state, [this] { OnStart(); });
    m_menuBar->show();
    m_startScreen->SetSchoolName(m_state.settings.schoolName);
    m_pages->setCurrentWidget(m_startScreen);
}

void CMainFrame::ShowMainMenu() {
    ClearMenuBar();
    if (m_state.session.isTeacher) {
        AddTeacherMenu(*m_menuBar, m_state);
    }
    m_menuBar->setVisible(!m_menuBar->actions().isEmpty());

    const Path background = ProgramFolder() / "KRDESKB.BMP";
    m_menuScreen = new MenuScreen(m_state, m_screens, IsFile(background) ? LoadBackground(this, background) : QPixmap(),
                                  [this] { OnQuit(); });
    m_pages->addWidget(m_menuScreen);
    m_pages->setCurrentWidget(m_menuScreen);
    m_frame->HoldSize(std::nullopt);

    m_myFolder.emplace(m_state.settings, m_state.session);
    if (m_state.settings.openIme) {
        desktop::SetImeOpen(true);
    }
}

void CMainFrame::ClearMenuBar() {
    for (const QAction* title : m_menuBar->actions()) {
        title->menu()->deleteLater();  // one of its commands may be running
    }
    m_menuBar->clear();
}

void CMainFrame::Logout() {
    m_state.link.NetLogout();
    desktop::SetImeOpen(false);
    EndSession();
}

void CMainFrame::EndSession() {
    m_state.link.NetClose();
    m_state.session = {};
    m_myFolder.reset();
    RemoveFile(SessionFilePath()).Ignore();
    for (const FileInfo& boardCache : ListFiles(TempFolder(), "kr*.bbs")) {
        RemoveFile(boardCache.path).Ignore();
    }
    m_pages->removeWidget(m_menuScreen);
    std::exchange(m_menuScreen, nullptr)->deleteLater();
}

void CMainFrame::EndProgram(int exitCode) {
    hide();
    m_endProgram(exitCode);
}

}  // namespace kuralim::client
