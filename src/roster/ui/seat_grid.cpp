#include "roster/ui/seat_grid.h"

#include <QHeaderView>
#include <QMouseEvent>

#include "base/format.h"
#include "desktop/look.h"
#include "pictures/qt_text.h"

namespace kuralim::roster {
namespace {

constexpr int kRows = 20;
constexpr int kColumns = 10;
constexpr int kRowHeight = 23;
constexpr int kNumberWidth = 26;
constexpr int kNameWidth = 182;

int SeatOfCell(int row, int column) {
    const int seat = column / 2 * kRows + row + 1;
    return row >= 0 && column >= 0 && seat <= kSeats ? seat : 0;
}

}  // namespace

SeatGrid::SeatGrid() : QTableWidget(kRows, kColumns) {
    setAccessibleName("名簿");
    // The marks line up only in a fixed pitch.
    setStyleSheet(
        "* { font-family: 'Ume Gothic'; font-size: 13px } QTableView::item, QHeaderView::section { padding: 2px 0 }");
    setEditTriggers(NoEditTriggers);
    setSelectionMode(ContiguousSelection);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(kRowHeight);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setMinimumSectionSize(kNumberWidth);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int column = 0; column < kColumns; ++column) {
        const bool holdsNames = column % 2 == 1;
        setColumnWidth(column, holdsNames ? kNameWidth : kNumberWidth);
        setHorizontalHeaderItem(column, new QTableWidgetItem(holdsNames ? "  名前              ﾊﾟｽﾜｰﾄﾞ" : ""));
        for (int row = 0; row < kRows; ++row) {
            const int seat = SeatOfCell(row, column);
            auto* cell = new QTableWidgetItem(holdsNames || seat == 0 ? QString() : ToQt(Format("%2d", seat)));
            if (!holdsNames || seat == 0) {
                cell->setFlags(seat == 0 ? Qt::NoItemFlags : Qt::ItemIsEnabled);
                cell->setBackground(desktop::colour::kCream);
                cell->setTextAlignment(Qt::AlignCenter);
            }
            setItem(row, column, cell);
        }
    }
    SetCurrentSeat(1);
}

QTableWidgetItem* SeatGrid::NameCell(int seat) const {
    return item((seat - 1) % kRows, (seat - 1) / kRows * 2 + 1);
}

void SeatGrid::ShowSeats(const ClassRoster& roster) {
    for (int seat = 1; seat <= kSeats; ++seat) {
        NameCell(seat)->setText(ToQt(roster.At(seat).CellText()));
    }
}

int SeatGrid::CurrentSeat() const {
    return std::max(SeatOfCell(currentRow(), currentColumn()), 1);
}

void SeatGrid::SetCurrentSeat(int seat) {
    setCurrentItem(NameCell(seat), QItemSelectionModel::ClearAndSelect);
}

std::vector<int> SeatGrid::SelectedSeats() const {
    std::vector<int> seats;
    for (int seat = 1; seat <= kSeats; ++seat) {
        if (NameCell(seat)->isSelected()) {
            seats.push_back(seat);
        }
    }
    return seats.empty() ? std::vector{CurrentSeat()} : seats;
}

int SeatGrid::SeatAt(QPoint point) const {
    return SeatOfCell(rowAt(point.y()), columnAt(point.x()));
}

QSize SeatGrid::sizeHint() const {
    const int frame = 2 * frameWidth() + 2;
    return {horizontalHeader()->length() + frame,
            verticalHeader()->length() + horizontalHeader()->sizeHint().height() + frame};
}

QModelIndex SeatGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex next = QTableWidget::moveCursor(action, modifiers);
    int seat = SeatOfCell(next.row(), next.column());
    // Going left, the first cell is the seat's own number.
    if (action == MoveLeft && seat == CurrentSeat()) {
        seat -= kRows;
    }
    return seat >= 1 ? indexFromItem(NameCell(seat)) : currentIndex();
}

void SeatGrid::mousePressEvent(QMouseEvent* event) {
    const int seat = SeatAt(event->pos());
    if (seat != 0 && event->button() == Qt::LeftButton && columnAt(event->pos().x()) % 2 == 1) {
        QTableWidget::mousePressEvent(event);
    } else if (seat != 0 && (event->button() == Qt::LeftButton || !NameCell(seat)->isSelected())) {
        SetCurrentSeat(seat);
    }
}

}  // namespace kuralim::roster
