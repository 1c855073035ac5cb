#include "client/shell/lists/row_model.h"

#include <QTextDocument>
#include <numeric>

#include "desktop/look.h"
#include "pictures/qt_text.h"

namespace kuralim::client {

void RowModel::SetColumns(std::vector<Column> columns) {
    beginResetModel();
    m_columns = std::move(columns);
    m_rows.clear();
    m_order.clear();
    m_emptyText.clear();
    endResetModel();
}

void RowModel::SetHeading(int column, const Sjis& heading) {
    m_columns.at(column).heading = heading;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void RowModel::SetRows(std::vector<Row> rows, const Sjis& emptyText) {
    beginResetModel();
    m_rows = std::move(rows);
    m_order.resize(m_rows.size());
    std::iota(m_order.begin(), m_order.end(), 0);
    m_emptyText = emptyText;
    endResetModel();
}

void RowModel::Arrange(const SortKeys& keys, const SortOrder& order) {
    if (keys) {
        beginResetModel();
        m_order = SortRows(m_rows, keys, order);
        endResetModel();
    }
}

void RowModel::Replace(int position, Row row) {
    m_rows.at(m_order.at(position)) = std::move(row);
    emit dataChanged(index(position, 0), index(position, columnCount({}) - 1));
}

void RowModel::Insert(int position, const std::vector<Row>& rows) {
    beginInsertRows({}, position, position + static_cast<int>(rows.size()) - 1);
    const auto inserted = m_order.insert(m_order.begin() + position, rows.size(), 0);
    std::iota(inserted, inserted + std::ssize(rows), static_cast<int>(m_rows.size()));
    m_rows.insert(m_rows.end(), rows.begin(), rows.end());
    endInsertRows();
}

void RowModel::Remove(int position, int count) {
    beginRemoveRows({}, position, position + count - 1);
    for (int removed = 0; removed < count; ++removed) {
        const int gone = m_order.at(position);
        m_order.erase(m_order.begin() + position);
        m_rows.erase(m_rows.begin() + gone);
        for (int& index : m_order) {
            index -= index > gone ? 1 : 0;
        }
    }
    endRemoveRows();
}

int RowModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    return m_rows.empty() && !m_emptyText.empty() ? 1 : Count();
}

int RowModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant RowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount({})) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(m_columns[section].alignment | Qt::AlignVCenter);
    }
    return role == Qt::DisplayRole ? ToQt(m_columns[section].heading) : QVariant();
}

QVariant RowModel::Icon(const QString& picture) const {
    if (picture.isEmpty()) {
        return {};
    }
    if (!m_icons.contains(picture)) {
        m_icons.insert(picture, desktop::PictureIcon(picture));
    }
    return m_icons.value(picture);
}

QVariant RowModel::data(const QModelIndex& index, int role) const {
    const bool isFirst = index.column() == 0;
    const bool isLast = index.column() == columnCount({}) - 1;
    if (!index.isValid() || index.row() >= Count()) {
        return role == Qt::DisplayRole && isFirst ? ToQt(m_emptyText) : QVariant();
    }
    const Row& row = At(index.row());
    switch (role) {
    case Qt::DisplayRole: return ToQt(row.Cell(index.column()));
    case Qt::TextAlignmentRole: return headerData(index.column(), Qt::Horizontal, role);
    case Qt::DecorationRole: return isFirst || isLast ? Icon(isFirst ? row.picture : row.badge) : QVariant();
    case Qt::ToolTipRole:
        return isLast && !row.badgeTip.empty() ? Qt::convertFromPlainText(ToQt(row.badgeTip)) : QVariant();
    case Qt::AccessibleTextRole:
        if (isFirst && row.isFolder && row.Cell(0).empty()) {
            return "上のフォルダ";
        }
        return isLast && !row.badge.isEmpty() ? ToQt(row.badgeTip) : QVariant();
    case Qt::CheckStateRole:
        return isFirst && row.checked ? QVariant(*row.checked ? Qt::Checked : Qt::Unchecked) : QVariant();
    default: return {};
    }
}

bool RowModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !flags(index).testFlag(Qt::ItemIsUserCheckable)) {
        return false;
    }
    Row row = At(index.row());
    row.checked = value.toInt() == Qt::Checked;
    Replace(index.row(), row);
    onChecked(row);
    return true;
}

Qt::ItemFlags RowModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    flags.setFlag(Qt::ItemIsUserCheckable, data(index, Qt::CheckStateRole).isValid());
    return flags;
}

}  // namespace kuralim::client
