#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "formats/client_files.h"

namespace kuralim::client {

struct ClientState;

/// The title bar of the main window and of every full-size screen, to be put at the top of the window's layout.
///
/// It is drawn here because a click on the system's title bar never reaches the program. Dragging it moves the window;
/// a double click, a click with Ctrl, or F11 switches all open windows to the next size mode.
class WindowFrame : public QWidget {
public:
    /// Takes the system's frame from `window`, and places it by the current size mode.
    WindowFrame(QWidget& window, ClientState& state);
    ~WindowFrame() override;

    /// Holds the window at one size, where it cannot be switched. With none it follows the size mode again.
    void HoldSize(std::optional<SizeMode> mode);
    SizeMode Mode() const;

    /// Called when a switch, here or on another screen, has placed the window anew.
    std::function<void()> onSizeSwitched;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void SwitchSize();
    void Place();

    QWidget& m_window;
    ClientState& m_state;
    std::optional<SizeMode> m_heldMode;
    std::optional<QPoint> m_pressedAt;
};

}  // namespace kuralim::client
