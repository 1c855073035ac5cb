#include "client/boards/board/board_row.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <algorithm>

#include "desktop/look.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

constexpr QSize kSlot{100, 62};
constexpr int kPictureSize = 40;
constexpr int kLabelHeight = 20;
constexpr int kLabelPixels = 14;
constexpr QColor kUnreadCount{0, 0, 255};

}  // namespace

class BoardRow::Painter : public QStyledItemDelegate {
public:
    explicit Painter(BoardRow& row) : QStyledItemDelegate(&row), m_boards(row.m_boards) {}

    QSize sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& /*index*/) const override {
        return kSlot;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const Board& board = m_boards.at(index.row());
        const bool isSelected = option.state.testFlag(QStyle::State_Selected);
        const QRect slot(option.rect.topLeft() + QPoint(2, 1), kSlot - QSize(4, 2));
        const QRect picture(slot.left() + 14, slot.top(), kPictureSize, kPictureSize);
        const QRect label(slot.left(), slot.bottom() + 1 - kLabelHeight, slot.width(), kLabelHeight);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (isSelected) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(desktop::colour::kCream);
            painter->drawRoundedRect(slot, 6, 6);
            painter->setBrush(desktop::colour::kAccent);
            painter->drawRoundedRect(label, 6, 6);
        }
        desktop::DrawPicture(*painter, board.isInternet ? "boards/internet_board" : "common/board", picture);

        QFont font = option.font;
        font.setPixelSize(kLabelPixels);
        painter->setFont(font);
        painter->setPen(isSelected ? QColor(Qt::white) : desktop::colour::kInk);
        painter->drawText(label, Qt::AlignCenter,
                          painter->fontMetrics().elidedText(ToQt(board.name), Qt::ElideRight, label.width()));
        painter->setPen(board.unreadCount != 0 ? kUnreadCount : desktop::colour::kInk);
        painter->drawText(picture.translated(kPictureSize + 3, 0), Qt::AlignVCenter, QString::number(board.postCount));
        painter->restore();
    }

private:
    const std::vector<Board>& m_boards;
};

BoardRow::BoardRow() {
    setAccessibleName("掲示板");
    setItemDelegate(new Painter(*this));
    setFlow(LeftToRight);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const auto fitHeight = [this] {
        const QScrollBar& bar = *horizontalScrollBar();
        setFixedHeight(kSlot.height() + 2 * frameWidth() + (bar.maximum() > 0 ? bar.sizeHint().height() : 0));
    };
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, fitHeight);
    ensurePolished();
    fitHeight();
}

void BoardRow::SetBoards(std::vector<Board> boards) {
    const auto isSelected = [name = Selected().name](const Board& board) {
        return name.empty() ? board.wasReadLast : board.name == name;
    };
    const auto selected = std::ranges::find_if(boards, isSelected);
    const int position = selected == boards.end() ? 0 : static_cast<int>(selected - boards.begin());
    const int scrolled = horizontalScrollBar()->value();
    clear();
    m_boards = std::move(boards);
    for (const Board& board : m_boards) {
        auto* item = new QListWidgetItem(ToQt(board.name), this);
        item->setToolTip(Qt::convertFromPlainText(ToQt(Sjis(board.name + "\n" + board.explanation).Trimmed())));
    }
    doItemsLayout();
    horizontalScrollBar()->setValue(scrolled);
    setCurrentRow(position);
}

Board BoardRow::Selected() const {
    return currentRow() < 0 ? Board() : m_boards.at(currentRow());
}

void BoardRow::SetCounts(int posts, int unread) {
    Board& board = m_boards.at(currentRow());
    board.postCount = posts;
    board.unreadCount = unread;
    viewport()->update();
}

void BoardRow::mousePressEvent(QMouseEvent* event) {
    if (const QModelIndex index = indexAt(event->pos()); index.isValid()) {
        setCurrentRow(index.row());
        onSelected();
    }
}

void BoardRow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (indexAt(event->pos()).isValid()) {
        onDoubleClicked();
    }
}

void BoardRow::keyPressEvent(QKeyEvent* event) {
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before) {
        onSelected();
    }
}

}  // namespace kuralim::client
