#pragma once

#include <QLabel>

namespace kuralim::viewer {

/// Shows a jump button's message beside the pointer.
class CTipPopupDlg : public QLabel {
public:
    explicit CTipPopupDlg(QWidget* owner);

    /// `pointer` is on the screen; the tip stays wholly on it.
    void ShowTip(const QString& text, QPoint pointer);

protected:
    void mouseMoveEvent(QMouseEvent*) override { hide(); }
};

}  // namespace kuralim::viewer
