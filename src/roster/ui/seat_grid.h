#pragma once

#include <QTableWidget>

#include <vector>

#include "roster/core/editing/class_roster.h"

namespace kuralim::roster {

/// The 99 seats in five columns of twenty, each name beside its number.
class SeatGrid : public QTableWidget {
public:
    SeatGrid();

    void ShowSeats(const ClassRoster& roster);
    int CurrentSeat() const;
    void SetCurrentSeat(int seat);
    /// In ascending order.
    std::vector<int> SelectedSeats() const;
    /// 0 where there is none.
    int SeatAt(QPoint point) const;
    QSize sizeHint() const override;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QTableWidgetItem* NameCell(int seat) const;
};

}  // namespace kuralim::roster
