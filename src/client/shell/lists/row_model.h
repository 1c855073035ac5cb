#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>

#include "client/shell/lists/row.h"

namespace kuralim::client {

struct Column {
    Sjis heading;
    /// A text that the column is wide enough for. Without one, it takes its `share` of the width that is left.
    QString sample;
    int share = 1;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool sorts = true;
    /// With a sample, it also takes its share of what is left, and is never narrower than the sample. Without such a
    /// column, a list narrower than its samples scrolls sideways.
    bool grows = false;
};

/// What a `RowList` shows. A position counts the rows as they are shown.
class RowModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetColumns(std::vector<Column> columns);
    void SetHeading(int column, const Sjis& heading);
    const std::vector<Column>& Columns() const { return m_columns; }

    /// Without rows, `emptyText` stands in a row of its own that has no data behind it.
    void SetRows(std::vector<Row> rows, const Sjis& emptyText);
    /// Without `keys` the rows stay in the order given.
    void Arrange(const SortKeys& keys, const SortOrder& order);
    void Replace(int position, Row row);
    void Insert(int position, const std::vector<Row>& rows);
    void Remove(int position, int count);

    int Count() const { return static_cast<int>(m_order.size()); }
    const Row& At(int position) const { return m_rows.at(m_order.at(position)); }

    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    /// The user has switched the check box of this row.
    std::function<void(const Row&)> onChecked;

private:
    QVariant Icon(const QString& picture) const;

    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
    std::vector<int> m_order;
    Sjis m_emptyText;
    mutable QHash<QString, QIcon> m_icons;
};

}  // namespace kuralim::client
