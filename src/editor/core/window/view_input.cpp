#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QMimeData>
#include <QTimer>

#include "base/files.h"
#include "desktop/window_link.h"
#include "editor/core/page_layers/page_painter.h"
#include "editor/core/window/view.h"
#include "page/scaling.h"
#include "paint/canvas.h"
#include "pictures/qt_text.h"

namespace kuralim::editor {
namespace {

// The program that drops a file may still be writing it.
constexpr int kDropTries = 8;
constexpr std::chrono::milliseconds kDropRetryWait(384);

Path DroppedFile(const QMimeData& data) {
    return data.hasUrls() ? ToPath(data.urls().value(0).toLocalFile()) : Path();
}

}  // namespace

QPoint CKrwriteView::PagePoint(const QMouseEvent& event) const {
    return page::PagePointAt(event.pos(), GetZoom());
}

void CKrwriteView::mousePressEvent(QMouseEvent* event) {
    if (!PageArea().contains(event->pos())) {
        return;
    }
    if (IsIn(EditMode::Draw)) {
        if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
            m_tools.OnButtonDown(event->button(), event->pos(), event->modifiers());
        }
    } else if (IsIn(EditMode::Write) && event->button() == Qt::LeftButton) {
        QGuiApplication::inputMethod()->commit();
        m_tip->hide();
        m_pointer.OnLButtonDown(PagePoint(*event), event->modifiers().testFlag(Qt::ShiftModifier));
        CaretMoved();
    }
}

void CKrwriteView::mouseMoveEvent(QMouseEvent* event) {
    if (IsIn(EditMode::Draw)) {
        m_tools.OnMouseMove(event->pos(), event->modifiers());
        return;
    }
    if (IsIn(EditMode::Write) && event->buttons().testFlag(Qt::LeftButton)) {
        if (const std::optional<QPoint> edge = m_pointer.OnMouseMove(PagePoint(*event))) {
            QCursor::setPos(mapToGlobal(*edge * GetZoom()));
        }
        CaretMoved();
    }
    setCursor(m_pointer.CursorAt(PagePoint(*event)));
    if (m_document.IsNoteLoaded()) {
        hooks.hover(PagePoint(*event));
    }
}

void CKrwriteView::mouseReleaseEvent(QMouseEvent* event) {
    if (IsIn(EditMode::Draw)) {
        m_tools.OnButtonUp(event->pos());
        m_document.SaveSoon();
    } else if (event->button() == Qt::LeftButton && IsIn(EditMode::Write)) {
        m_pointer.OnLButtonUp();
        CaretMoved();
    } else if (event->button() == Qt::LeftButton && IsIn(EditMode::Read)) {
        hooks.readClick(PagePoint(*event));
    }
}

void CKrwriteView::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
    if (IsIn(EditMode::Write) && event->button() == Qt::LeftButton) {
        m_pointer.OnLButtonUp();
        m_pointer.OnLButtonDblClk(PagePoint(*event));
    }
}

void CKrwriteView::leaveEvent(QEvent*) {
    m_tip->hide();
    if (IsIn(EditMode::Draw)) {
        m_tools.OnMouseLeave();
    }
}

void CKrwriteView::keyPressEvent(QKeyEvent* event) {
    if (IsIn(EditMode::Draw)) {
        if (m_tools.OnKeyDown(event->key(), event->modifiers())) {
            m_document.SaveSoon();
        }
    } else if (IsIn(EditMode::Read)) {
        ReadKey(event->key());
    } else if (IsIn(EditMode::Write) && !m_refusals.DropsTyping()) {
        if (m_keys.OnKeyDown(event->key(), event->modifiers())) {
            CaretMoved();
        } else if (!event->modifiers().testAnyFlags(Qt::ControlModifier | Qt::AltModifier)) {
            TypeText(ToSjis(event->text()));
        }
    }
}

void CKrwriteView::ReadKey(int key) {
    const bool vertical = m_document.Text().Grid().IsVertical();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == (vertical ? Qt::Key_Down : Qt::Key_Right)) {
        hooks.turnPage(1);
    } else if (key == (vertical ? Qt::Key_Up : Qt::Key_Left)) {
        hooks.turnPage(-1);
    }
}

void CKrwriteView::TypeText(const Sjis& text) {
    constexpr std::uint16_t kDelete = 0x7F;
    for (const std::uint16_t code : text.Codes()) {
        if (m_refusals.DropsTyping()) {
            return;
        }
        if (code >= ' ' && code != kDelete) {
            m_keys.OnChar(code);
        }
    }
}

void CKrwriteView::inputMethodEvent(QInputMethodEvent* event) {
    if (!IsIn(EditMode::Write)) {
        return;
    }
    if (m_refusals.DropsTyping()) {
        m_composition.Clear();
        CaretMoved();
        return;
    }
    m_keys.OnImeResult(ToSjis(event->commitString()));
    Refresh();
    m_composition.Update(*event, m_document.Text());
    CaretMoved();
}

void CKrwriteView::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFile(*event->mimeData()).empty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
}

void CKrwriteView::dropEvent(QDropEvent* event) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Later, so that the other program is not kept waiting by a message box.
    QTimer::singleShot(0, this, [this, file = DroppedFile(*event->mimeData()), point = event->position().toPoint()] {
        desktop::BringToFront(*window());
        TakeDrop(file, point, kDropTries);
    });
}

void CKrwriteView::TakeDrop(const Path& file, QPoint point, int triesLeft) {
    if (ReadFile(file, 1).ValueOr({}).empty()) {
        if (triesLeft > 1) {
            QTimer::singleShot(kDropRetryWait, this, [=, this] { TakeDrop(file, point, triesLeft - 1); });
        }
    } else if (IsIn(EditMode::Draw)) {
        m_tools.OnDropFiles(file, point);
    } else if (IsIn(EditMode::Write)) {
        hooks.dropFile(file, page::PagePointAt(point, GetZoom()));
    }
}

}  // namespace kuralim::editor
