#include "viewer/dialogs/thumbnail_strip.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

#include "base/format.h"
#include "desktop/look.h"
#include "pictures/qt_text.h"

namespace kuralim::viewer {
namespace {

constexpr QSize kCell(196, 146);
constexpr QSize kThumbnail(178, 114);
constexpr QPoint kThumbnailCorner(9, 8);
constexpr int kColumns = 3;
constexpr int kSelectionInset = 3;
/// For the frame and the scroll bar; a little less would wrap the third column, more would not fit 640x480 screens.
constexpr QSize kStripMargins(26, 4);

class ThumbnailDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return kCell; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        if (option.state & QStyle::State_Selected) {
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(Qt::red, 2));
            painter->setBrush(desktop::colour::kCream);
            painter->drawRoundedRect(option.rect - QMargins(1, 1, 1, 1) * kSelectionInset, 6, 6);
            painter->setRenderHint(QPainter::Antialiasing, false);
        }
        const QRect picture(option.rect.topLeft() + kThumbnailCorner, kThumbnail);
        painter->drawImage(picture, index.data(Qt::DecorationRole).value<QImage>());
        painter->setPen(desktop::colour::kInk);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(picture.adjusted(-1, -1, 0, 0));
        const QRect caption(picture.bottomLeft(), QPoint(picture.right(), option.rect.bottom() - kSelectionInset));
        painter->drawText(caption, Qt::AlignCenter, index.data().toString());
        painter->restore();
    }
};

}  // namespace

int PageThumbnails::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_pictures.size());
}

QVariant PageThumbnails::data(const QModelIndex& index, int role) const {
    if (role == Qt::DisplayRole) {
        return ToQt(Format("%dページ", index.row() + 1));
    }
    if (role != Qt::DecorationRole || !index.isValid()) {
        return {};
    }
    QImage& picture = m_pictures[index.row()];
    if (picture.isNull()) {
        picture = m_drawPage(index.row())
                      .scaled(kThumbnail * qApp->devicePixelRatio(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return picture;
}

CPageThumbnailStrip::CPageThumbnailStrip(PageThumbnails& thumbnails, bool large) {
    setAccessibleName("ページ");
    setModel(&thumbnails);
    setItemDelegate(new ThumbnailDelegate(this));
    setFlow(LeftToRight);
    setWrapping(true);
    setResizeMode(Adjust);
    setUniformItemSizes(true);
    setVerticalScrollMode(ScrollPerItem);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedSize(QSize(kColumns * kCell.width(), (large ? 3 : 2) * kCell.height()) + kStripMargins);
}

QModelIndex CPageThumbnailStrip::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    int page = currentIndex().row();
    switch (action) {
    case MoveLeft: page -= 1; break;
    case MoveRight: page += 1; break;
    case MoveUp: page -= kColumns; break;
    case MoveDown: page += kColumns; break;
    default: break;
    }
    return model()->index(std::clamp(page, 0, model()->rowCount() - 1), 0);
}

void CPageThumbnailStrip::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageUp: verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case Qt::Key_PageDown: verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case Qt::Key_Home: scrollToTop(); break;
    case Qt::Key_End: scrollToBottom(); break;
    default: QListView::keyPressEvent(event); break;
    }
}

void CPageThumbnailStrip::wheelEvent(QWheelEvent* event) {
    if (const int delta = event->angleDelta().y(); delta != 0) {
        verticalScrollBar()->triggerAction(delta > 0 ? QAbstractSlider::SliderSingleStepSub
                                                     : QAbstractSlider::SliderSingleStepAdd);
    }
}

}  // namespace kuralim::viewer
