#include "paint/palettes/palette_window.h"

#include <algorithm>

#include <QCloseEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace kuralim::paint {

PaletteWindow::PaletteWindow(QWidget& owner, const QString& caption, Qt::WindowFlags decoration)
    : QWidget(&owner, Qt::Tool | decoration), m_owner(owner) {
    setWindowTitle(caption);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_AlwaysShowToolTips);
}

void PaletteWindow::MoveToCorner(const QWidget& view, Corner corner) {
    adjustSize();
    // Until it has been shown the palette has no frame to measure.
    const int titleBar = isVisible() ? 0 : style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const QSize size = frameSize() + QSize(0, titleBar);
    const QRect area(view.mapToGlobal(QPoint()), view.size());
    const QRect screen = view.screen()->availableGeometry();

    // Outside the view means outside its window too, so the palette never covers the window's edge.
    const QRect window = view.window()->frameGeometry();
    const int right = std::max(area.right(), window.right());
    const int left = std::min(area.left(), window.left());

    QRect place(area.topLeft(), size);
    if (corner == Corner::UpperRight || corner == Corner::LowerRight) {
        place.moveRight(right + size.width() < screen.right() ? right + size.width() : area.right());
    } else if (left - size.width() > screen.left()) {
        place.moveRight(left - 1);
    }
    if (corner == Corner::LowerRight || corner == Corner::LowerLeft) {
        place.moveBottom(area.bottom());
    }
    move(place.topLeft());
    m_placed = true;
}

void PaletteWindow::LendTo(QWidget& dialog) {
    m_borrower = &dialog;
    dialog.installEventFilter(this);
    if (dialog.isVisible()) {
        BelongTo(dialog);
    }
}

bool PaletteWindow::eventFilter(QObject* watched, QEvent* event) {
    // A modal dialog blocks every window but its own children. The palette is back before the dialog is destroyed.
    if (watched == m_borrower && event->type() == QEvent::Show) {
        QTimer::singleShot(0, this, [this] {
            if (m_borrower && m_borrower->isVisible()) {
                BelongTo(*m_borrower);
                // Mapped anew, the palette lies on top; without a window manager nothing would put the dialog
                // back above it.
                m_borrower->raise();
            }
        });
    } else if (watched == m_borrower && event->type() == QEvent::Hide) {
        BelongTo(m_owner);
    }
    return QWidget::eventFilter(watched, event);
}

void PaletteWindow::BelongTo(QWidget& window) {
    if (parentWidget() == &window) {
        return;
    }
    const bool shown = isVisible();
    const QPoint position = pos();
    setParent(&window, windowFlags());
    move(position);
    setVisible(shown);
}

void PaletteWindow::closeEvent(QCloseEvent* event) {
    if (event->spontaneous()) {
        event->ignore();
        OnCloseRequest();
    }
}

}  // namespace kuralim::paint
