#include "client/shell/menu/main_frame.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "client/shell/frame/size_mode.h"
#include "client/shell/frame/window_frame.h"
#include "client/shell/menu/desktop_cover.h"
#include "desktop/window_names.h"

namespace kuralim::client {

CMainFrame::CMainFrame(ClientState& state, ClientLaunch launch)
    : m_state(state),
      m_windowLink(*this, desktop::kClientWindowClass, [this](const auto& command) { OnCommand(command); }) {
    setWindowTitle("クラリム");
    state.settings.menu.sizeMode = ClampSizeMode(state.settings.menu.sizeMode, screen()->geometry().width());
    // The start screen is small in every size mode, so the window must not open at another size first.
    state.sizeMode = SizeMode::Small;
    auto* frame = new WindowFrame(*this, state);
    m_view = new CKrdeskView(*frame, state, std::move(launch));

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->setContentsMargins({});
    layout->setSpacing(0);
    layout->addWidget(frame);
    layout->addWidget(m_view, 1);
}

void CMainFrame::Open() {
    if (m_state.settings.config.desktopCover) {
        m_cover = std::make_unique<CDesktopCoverDlg>();
        m_cover->show();
    }
    // Before a login without dialogs, the start screen would only flash up.
    if (m_state.settings.login.autoLogin != AutoLogin::Silent) {
        show();
    }
    QTimer::singleShot(0, m_view, &CKrdeskView::OnInitialUpdate);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    event->ignore();
    m_view->OnQuit();
}

void CMainFrame::OnCommand(const desktop::WindowCommand& command) {
    if (command.id == desktop::kCommandSettingsChanged) {
        m_state.link.NetSendFrame(CommandLine(CommandCode::SetMinnaAddress));
    } else if (command.id == desktop::kCommandViewerDisplayMode && m_state.settings.viewer.keepDispMode) {
        m_state.viewerFullScreen = command.value != 0;
    }
}

}  // namespace kuralim::client
