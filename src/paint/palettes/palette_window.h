#pragma once

#include <QPointer>
#include <QWidget>

#include "paint/tool_id.h"

namespace kuralim::paint {

/// A small window that floats above its owner and never takes the focus by appearing. Enter and Escape do not close it.
class PaletteWindow : public QWidget {
public:
    PaletteWindow(QWidget& owner, const QString& caption, Qt::WindowFlags decoration);

    /// Stands beside that corner of `view` if the screen has room there, else inside it.
    void MoveToCorner(const QWidget& view, Corner corner);
    bool WasPlaced() const { return m_placed; }

    /// Keeps the palette usable while `dialog` is open, although that is modal.
    void LendTo(QWidget& dialog);

protected:
    /// The user asked the window manager to close the palette.
    virtual void OnCloseRequest() {}

    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    QWidget& m_owner;

private:
    void BelongTo(QWidget& window);

    bool m_placed = false;
    QPointer<QWidget> m_borrower;
};

}  // namespace kuralim::paint
