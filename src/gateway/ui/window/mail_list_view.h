#pragma once

#include <QTreeWidget>

#include "gateway/core/spool/mail_list.h"

namespace kuralim::gateway {

enum class Direction { Send, Receive };

/// The list of the main window, in any of its four layouts. A click on a heading sorts by that column.
class MailListView : public QTreeWidget {
public:
    MailListView();

    /// Sets the columns and shows only a notice.
    void SetLayout(Direction direction, ListKind kind, const QString& notice = {});
    /// Shows the rows, or that there are none, and selects the one at `position`.
    void SetRows(std::vector<MailRow> rows, int position);

    /// From the top.
    std::vector<MailRow> SelectedRows() const;
    int FirstSelectedPosition() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    /// On a narrow screen the addresses give up room, so that the subjects stay readable.
    void FitAddressColumn();
    enum class Field { Sender, Address, Subject, Date, Processing };

    Sjis CellText(const MailRow& row, Field field) const;
    void ShowNotice(const QString& notice);
    void ShowRows();
    void OnColumnClick(int column);

    Direction m_direction = Direction::Send;
    ListKind m_kind = ListKind::Waiting;
    std::vector<Field> m_columns;
    std::vector<MailRow> m_rows;
    /// The line that stands in place of rows.
    QString m_notice;
    /// The column that the next click sorts in descending order.
    int m_ascendingColumn = -1;
};

}  // namespace kuralim::gateway
