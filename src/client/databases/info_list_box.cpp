#include "client/databases/info_list_box.h"

#include <QAbstractItemDelegate>
#include <QMouseEvent>
#include <QPainter>

namespace kuralim::client {

class CInfoListBox::Painter : public QAbstractItemDelegate {
public:
    explicit Painter(CInfoListBox& list) : QAbstractItemDelegate(&list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        m_list.m_cards.drawRow(*painter, index.row(), option.rect, option.state.testFlag(QStyle::State_Selected));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& /*index*/) const override {
        return {1, m_list.m_rowHeight};
    }

private:
    CInfoListBox& m_list;
};

CInfoListBox::CInfoListBox(QWidget* parent, Cards cards) : QListWidget(parent), m_cards(std::move(cards)) {
    setAccessibleName("子情報");
    setItemDelegate(new Painter(*this));
    setStyleSheet("QListView { background: transparent; border: none; border-radius: 0; padding: 0; }");
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    hide();
}

void CInfoListBox::SetRowHeight(int height) {
    m_rowHeight = height;
    doItemsLayout();
}

bool CInfoListBox::SetViewRect(const QRect& rect) {
    if (!isHidden() && geometry() == rect) {
        return false;
    }
    setGeometry(rect);
    raise();
    show();
    return true;
}

int CInfoListBox::HitTest(QPoint point) const {
    const QModelIndex index = indexAt(point);
    return index.isValid() && index.row() < indexAt({0, 0}).row() + kMaxVisibleRows ? index.row() : kNoRow;
}

bool CInfoListBox::ToggleBookmarkAt(QPoint point) {
    const int row = HitTest(point);
    const bool toggled = row != kNoRow && m_cards.toggleBookmark(row, visualItemRect(item(row)), point);
    if (toggled) {
        viewport()->update();
    }
    return toggled;
}

void CInfoListBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const bool toggled = ToggleBookmarkAt(event->pos());
        QListWidget::mousePressEvent(event);
        m_cards.clicked(toggled);
    }
}

void CInfoListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const bool toggled = ToggleBookmarkAt(event->pos());
        QListWidget::mousePressEvent(event);
        m_cards.doubleClicked(toggled);
    }
}

void CInfoListBox::mouseMoveEvent(QMouseEvent* event) {
    m_cards.pointedAt(event->buttons() == Qt::NoButton ? HitTest(event->pos()) : kNoRow,
                      event->globalPosition().toPoint());
    QListWidget::mouseMoveEvent(event);
}

void CInfoListBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_cards.doubleClicked(false);
    } else {
        QListWidget::keyPressEvent(event);
    }
}

}  // namespace kuralim::client
