#pragma once

#include <QWidget>
#include <memory>

#include "client/shell/menu/krdesk_view.h"
#include "desktop/window_link.h"

namespace kuralim::client {

/// The client's main window, as other programs know it.
class CMainFrame : public QWidget {
public:
    CMainFrame(ClientState& state, ClientLaunch launch);

    /// Shows the window. What may open a dialog follows from the event loop.
    void Open();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OnCommand(const desktop::WindowCommand& command);

    ClientState& m_state;
    std::unique_ptr<QWidget> m_cover;
    CKrdeskView* m_view = nullptr;
    desktop::WindowLink m_windowLink;
};

}  // namespace kuralim::client
