#include "editor/dialogs/page_list.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

#include "desktop/look.h"

namespace kuralim::editor {
namespace {

constexpr QSize kCell(196, 140);
constexpr QRect kThumbnail(8, 2, 180, 116);
constexpr int kColumns = 3;
constexpr int kScrollBand = 40;
constexpr std::chrono::milliseconds kScrollPeriod(384);
constexpr qreal kDragOpacity = 0.7;

QImage MakeThumbnail(const QImage& page, qreal scale) {
    QImage thumbnail(kThumbnail.size() * scale, QImage::Format_RGB32);
    thumbnail.setDevicePixelRatio(scale);
    thumbnail.fill(Qt::white);
    const QSize room = kThumbnail.size() - QSize(2, 2);
    const QSize size = page.isNull() ? room : page.size().scaled(room.boundedTo(page.size()), Qt::KeepAspectRatio);
    const QRect place({(kThumbnail.width() - size.width()) / 2, (kThumbnail.height() - size.height()) / 2}, size);
    QPainter painter(&thumbnail);
    if (!page.isNull()) {
        painter.drawImage(place, page.scaled(size * scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    painter.setPen(desktop::colour::kInk);
    painter.drawRect(place.adjusted(0, 0, -1, -1));
    return thumbnail;
}

/// How far an arrow key moves; 0 for other keys.
int StepOf(int key) {
    switch (key) {
    case Qt::Key_Left: return -1;
    case Qt::Key_Right: return 1;
    case Qt::Key_Up: return -kColumns;
    case Qt::Key_Down: return kColumns;
    default: return 0;
    }
}

QAbstractSlider::SliderAction ScrollOf(int key) {
    switch (key) {
    case Qt::Key_PageUp: return QAbstractSlider::SliderPageStepSub;
    case Qt::Key_PageDown: return QAbstractSlider::SliderPageStepAdd;
    case Qt::Key_Home: return QAbstractSlider::SliderToMinimum;
    case Qt::Key_End: return QAbstractSlider::SliderToMaximum;
    default: return QAbstractSlider::SliderNoAction;
    }
}

}  // namespace

class CPageListWnd::Painter : public QStyledItemDelegate {
public:
    explicit Painter(CPageListWnd* list) : QStyledItemDelegate(list), m_list(*list) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return kCell; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        m_list.DrawCell(*painter, option.rect, index.row(), option.state.testFlag(QStyle::State_Selected));
    }

private:
    CPageListWnd& m_list;
};

CPageListWnd::CPageListWnd(int pageCount, PageRenderer render, int visibleRows) : m_render(std::move(render)) {
    setAccessibleName("ページ");
    setItemDelegate(new Painter(this));
    desktop::MakeGrid(*this, kCell, kColumns, visibleRows);
    for (int page = 0; page < pageCount; ++page) {
        m_pages.emplace_back(page);
        addItem(QString("%1ページ").arg(page + 1));
    }
    connect(&m_autoScroll, &QTimer::timeout, this, &CPageListWnd::AutoScroll);
}

void CPageListWnd::SetVisibleRows(int rows) {
    desktop::MakeGrid(*this, kCell, kColumns, rows);
}

void CPageListWnd::AllowReordering(std::function<bool(int)> mayDelete) {
    m_mayDelete = std::move(mayDelete);
    viewport()->setCursor(Qt::OpenHandCursor);
}

std::vector<int> CPageListWnd::Order() const {
    std::vector<int> order;
    for (const std::optional<int>& page : m_pages) {
        if (page) {
            order.push_back(*page);
        }
    }
    return order;
}

bool CPageListWnd::CanMove(int position) const {
    return m_mayDelete && position >= 0 && m_pages[position];
}

int CPageListWnd::HitTest(QPoint point) const {
    const int x = point.x() % kCell.width();
    return x >= kThumbnail.left() && x <= kThumbnail.right() ? indexAt(point).row() : -1;
}

std::optional<CPageListWnd::DropTarget> CPageListWnd::HitTestDrop(QPoint point) const {
    if (!viewport()->rect().contains(point) || point.x() >= kColumns * kCell.width()) {
        return std::nullopt;
    }
    const int under = indexAt(point).row();
    const int position = under >= 0 ? under : count() - 1;
    const QRect cell = visualItemRect(item(position));
    const bool after = under < 0 || point.x() > cell.right() - cell.width() / 3;
    return DropTarget{position + (after ? 1 : 0), after ? cell.right() : cell.left(), cell.top()};
}

const QImage& CPageListWnd::ThumbnailOf(int page) {
    QImage& thumbnail = m_thumbnails[page];
    if (thumbnail.isNull()) {
        thumbnail = MakeThumbnail(m_render(page), devicePixelRatioF());
    }
    return thumbnail;
}

void CPageListWnd::DrawCell(QPainter& painter, const QRect& cell, int position, bool selected) {
    const QRect picture = kThumbnail.translated(cell.topLeft());
    const QRect frame(picture.topLeft(), QPoint(picture.right(), cell.bottom() - 2));
    if (m_pages[position]) {
        painter.drawImage(picture, ThumbnailOf(*m_pages[position]));
    }
    painter.setPen(desktop::colour::kInk);
    painter.drawText(frame.adjusted(0, picture.height(), 0, 0), Qt::AlignCenter, item(position)->text());
    if (selected) {
        painter.setPen(QPen(desktop::colour::kRed, 3));
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
    }
}

void CPageListWnd::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    if (!m_drag || !m_autoScroll.isActive()) {
        return;
    }
    QPainter painter(viewport());
    painter.setOpacity(kDragOpacity);
    painter.drawImage(m_drag->pointer - m_drag->grip, ThumbnailOf(*m_pages[currentRow()]));
    painter.setOpacity(1);
    if (const std::optional<DropTarget> target = HitTestDrop(m_drag->pointer)) {
        const int x = std::max(target->markX, 4);
        const int bottom = target->markY + kCell.height() - 4;
        painter.fillRect(x - 2, target->markY, 4, kCell.height() - 2, desktop::colour::kRed);
        painter.fillRect(x - 4, target->markY, 8, 3, desktop::colour::kRed);
        painter.fillRect(x - 4, bottom, 8, 3, desktop::colour::kRed);
    }
}

void CPageListWnd::mousePressEvent(QMouseEvent* event) {
    const int position = HitTest(event->pos());
    if (event->button() != Qt::LeftButton || position < 0) {
        return;
    }
    setCurrentRow(position, QItemSelectionModel::ClearAndSelect);
    if (CanMove(position)) {
        m_drag = Drag{event->pos() - visualItemRect(item(position)).topLeft() - kThumbnail.topLeft(), event->pos()};
        viewport()->setCursor(Qt::ClosedHandCursor);
    }
}

void CPageListWnd::mouseMoveEvent(QMouseEvent* event) {
    if (m_drag) {
        m_drag->pointer = event->pos();
        if (!m_autoScroll.isActive()) {
            m_autoScroll.start(kScrollPeriod);
        }
        viewport()->update();
    }
}

void CPageListWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_drag || event->button() != Qt::LeftButton) {
        return;
    }
    m_drag.reset();
    m_autoScroll.stop();
    viewport()->setCursor(Qt::OpenHandCursor);
    viewport()->update();
    if (const std::optional<DropTarget> target = HitTestDrop(event->pos())) {
        MoveSelected(target->position > currentRow() ? target->position - 1 : target->position);
    }
}

void CPageListWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && HitTest(event->pos()) >= 0) {
        Q_EMIT doubleClicked(indexAt(event->pos()));
    }
}

void CPageListWnd::contextMenuEvent(QContextMenuEvent* event) {
    const int position = event->reason() == QContextMenuEvent::Mouse ? HitTest(event->pos()) : currentRow();
    if (m_drag || !CanMove(position)) {
        return;
    }
    setCurrentRow(position, QItemSelectionModel::ClearAndSelect);
    QMenu menu(this);
    menu.addAction(desktop::PictureIcon("common/trash"), "削除");
    if (menu.exec(event->globalPos()) != nullptr) {
        DeletePage(position);
    }
}

void CPageListWnd::keyPressEvent(QKeyEvent* event) {
    if (const auto scroll = ScrollOf(event->key()); scroll != QAbstractSlider::SliderNoAction) {
        verticalScrollBar()->triggerAction(scroll);
    } else if (const int step = StepOf(event->key()); step != 0) {
        const int position = std::clamp(currentRow() + step, 0, count() - 1);
        if (!m_drag && event->modifiers().testFlag(Qt::ControlModifier) && CanMove(currentRow())) {
            MoveSelected(position);
        } else if (!m_drag) {
            setCurrentRow(position, QItemSelectionModel::ClearAndSelect);
        }
    } else if (event->key() == Qt::Key_Delete && m_mayDelete) {
        DeletePage(currentRow());
    } else {
        event->ignore();
    }
}

void CPageListWnd::wheelEvent(QWheelEvent* event) {
    if (const int delta = event->angleDelta().y(); delta != 0) {
        ScrollRows(delta > 0 ? -1 : 1);
    }
}

void CPageListWnd::scrollContentsBy(int dx, int dy) {
    QListWidget::scrollContentsBy(dx, dy);
    viewport()->update();  // The dragged picture stays with the pointer.
}

void CPageListWnd::ScrollRows(int rows) {
    verticalScrollBar()->setValue(verticalScrollBar()->value() + rows);
}

void CPageListWnd::AutoScroll() {
    const QPoint pointer = m_drag->pointer;
    if (!viewport()->rect().adjusted(0, -kScrollBand, 0, kScrollBand).contains(pointer)) {
        return;
    }
    if (pointer.y() < kScrollBand) {
        ScrollRows(-1);
    } else if (pointer.y() >= viewport()->height() - kScrollBand) {
        ScrollRows(1);
    }
}

// The rows only carry the captions, which go by position; so pages move in m_pages, and the last row is the one to go.

void CPageListWnd::MoveSelected(int position) {
    const std::optional<int> page = m_pages[currentRow()];
    m_pages.erase(m_pages.begin() + currentRow());
    m_pages.insert(m_pages.begin() + position, page);
    setCurrentRow(position, QItemSelectionModel::ClearAndSelect);
    viewport()->update();
}

void CPageListWnd::DeletePage(int position) {
    if (m_drag || !CanMove(position) || !m_mayDelete(position)) {
        return;
    }
    if (count() == 1) {
        m_pages.front().reset();
    } else {
        delete takeItem(count() - 1);
        m_pages.erase(m_pages.begin() + position);
        setCurrentRow(std::min(position, count() - 1), QItemSelectionModel::ClearAndSelect);
    }
    viewport()->update();
}

}  // namespace kuralim::editor
