#include "viewer/dialogs/tip_popup.h"

#include <QScreen>
#include <algorithm>

namespace kuralim::viewer {
namespace {

constexpr QPoint kBelowPointer(0, 22);

}  // namespace

CTipPopupDlg::CTipPopupDlg(QWidget* owner) : QLabel(owner, Qt::ToolTip) {
    setTextFormat(Qt::PlainText);
    setFrameShape(QFrame::Box);
    setMargin(4);
    setMouseTracking(true);
}

void CTipPopupDlg::ShowTip(const QString& text, QPoint pointer) {
    const QRect whole = parentWidget()->screen()->geometry();
    setText(text);
    resize(sizeHint().boundedTo(whole.size()));
    const QPoint wanted = pointer + kBelowPointer;
    move(std::clamp(wanted.x(), whole.left(), whole.right() + 1 - width()),
         std::clamp(wanted.y(), whole.top(), whole.bottom() + 1 - height()));
    show();
}

}  // namespace kuralim::viewer
