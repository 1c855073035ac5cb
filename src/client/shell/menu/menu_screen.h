#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>
#include <vector>

#include "client/shell/helpers/poll_timer.h"
#include "client/shell/state/client_state.h"

class QLabel;

namespace kuralim::client {

class CMenuButton;

/// The screens behind the buttons of the main menu. Each function returns when its screen has closed.
struct MenuScreens {
    using Opener = std::function<void(QWidget* parent, ClientState& state)>;

    Opener notes;
    Opener mail;
    Opener boards;
    Opener databases;
};

/// The main menu of one session: the big buttons, who is logged in, and the sign of new mail.
class MenuScreen : public QWidget {
public:
    MenuScreen(ClientState& state, const MenuScreens& screens, QPixmap background, std::function<void()> quit);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CMenuButton* AddToRow(CMenuButton* button, const MenuScreens::Opener& open);
    void CheckNewMail();
    /// Where a place of the 640 x 480 design lies at the window's size.
    QRect Scaled(const QRect& design) const;

    ClientState& m_state;
    QPixmap m_background;
    PollTimer m_mailTimer;
    std::vector<CMenuButton*> m_row;
    CMenuButton* m_mail = nullptr;
    CMenuButton* m_quit = nullptr;
    QLabel* m_identity;
};

}  // namespace kuralim::client
