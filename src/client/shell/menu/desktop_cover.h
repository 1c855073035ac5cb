#pragma once

#include <QScreen>
#include <QWidget>

namespace kuralim::client {

/// A white sheet that hides the desktop. It lies below all other windows and takes no input.
class CDesktopCoverDlg : public QWidget {
public:
    CDesktopCoverDlg()
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint | Qt::WindowDoesNotAcceptFocus) {
        setAttribute(Qt::WA_X11NetWmWindowTypeDock);  // gets no button in the task bar
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_QuitOnClose, false);
        setStyleSheet("background: white");
        setEnabled(false);
        setGeometry(screen()->geometry());
    }
};

}  // namespace kuralim::client
