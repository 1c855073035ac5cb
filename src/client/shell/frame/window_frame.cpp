#include "client/shell/frame/window_frame.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QWindow>

#include "client/shell/frame/size_mode.h"
#include "client/shell/state/client_state.h"
#include "desktop/look.h"
#include "desktop/screen_fit.h"

namespace kuralim::client {
namespace {

constexpr int kBarHeight = 28;
constexpr int kIconSize = 22;
constexpr QSize kSmallWindow{640, 480};
constexpr QSize kMediumWindow{800, 600};

}  // namespace

WindowFrame::WindowFrame(QWidget& window, ClientState& state) : QWidget(&window), m_window(window), m_state(state) {
    setAccessibleName("タイトルバー");
    setFixedHeight(kBarHeight);
    window.setWindowFlag(Qt::FramelessWindowHint);
    connect(&window, &QWidget::windowTitleChanged, this, [this] { update(); });
    connect(new QShortcut(Qt::Key_F11, this), &QShortcut::activated, this, &WindowFrame::SwitchSize);
    state.frames.push_back(this);
    Place();
}

WindowFrame::~WindowFrame() {
    std::erase(m_state.frames, this);
}

void WindowFrame::HoldSize(std::optional<SizeMode> mode) {
    m_heldMode = mode;
    Place();
}

SizeMode WindowFrame::Mode() const {
    return m_heldMode.value_or(m_state.sizeMode);
}

void WindowFrame::Place() {
    if (Mode() == SizeMode::FullScreen) {
        // Window managers refuse full screen to a window of fixed size.
        m_window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        m_window.setMinimumSize(kSmallWindow);
        desktop::CoverScreen(m_window);
        return;
    }
    const QSize size = Mode() == SizeMode::Medium ? kMediumWindow : kSmallWindow;
    m_window.setWindowState(Qt::WindowNoState);
    m_window.setFixedSize(size);
    m_window.move(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, m_window.screen()->availableGeometry()).topLeft());
}

void WindowFrame::SwitchSize() {
    const SizeMode next = NextSizeMode(m_state.sizeMode, m_window.screen()->geometry().width());
    if (m_heldMode || !m_state.settings.menu.sizeSwitching || next == m_state.sizeMode) {
        return;
    }
    m_state.sizeMode = next;
    SaveSizeMode(next);
    for (WindowFrame* frame : m_state.frames) {
        frame->Place();
        if (frame->onSizeSwitched) {
            frame->onSizeSwitched();
        }
    }
}

void WindowFrame::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), desktop::colour::kAccent);
    constexpr int kGap = (kBarHeight - kIconSize) / 2;
    desktop::DrawPicture(painter, "mascot/face", QRect(2 * kGap, kGap, kIconSize, kIconSize));
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(Qt::white);
    painter.drawText(rect().adjusted(kIconSize + 4 * kGap, 0, 0, 0), Qt::AlignVCenter, m_window.windowTitle());
}

void WindowFrame::mousePressEvent(QMouseEvent* event) {
    m_pressedAt.reset();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        SwitchSize();
    } else if (Mode() != SizeMode::FullScreen) {
        m_pressedAt = event->pos();
    }
}

void WindowFrame::mouseMoveEvent(QMouseEvent* event) {
    // A move begun at the press would swallow the second click of a double click.
    if (m_pressedAt && (event->pos() - *m_pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
        m_pressedAt.reset();
        m_window.windowHandle()->startSystemMove();
    }
}

void WindowFrame::mouseDoubleClickEvent(QMouseEvent* event) {
    m_pressedAt.reset();
    if (event->button() == Qt::LeftButton) {
        SwitchSize();
    }
}

}  // namespace kuralim::client
