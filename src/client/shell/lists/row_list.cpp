#include "client/shell/lists/row_list.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>

namespace kuralim::client {
namespace {

constexpr int kCellMargins = 16;
constexpr QSize kPictureSize{20, 20};

void Call(const std::function<void()>& handler) {
    if (handler) {
        handler();
    }
}

}  // namespace

RowList::RowList(const QString& name, QWidget* parent) : QTreeView(parent), m_model(new RowModel(this)) {
    setAccessibleName(name);
    // Rows that come before the list is shown would keep a height without the style sheet's padding.
    ensurePolished();
    setModel(m_model);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setEditTriggers(NoEditTriggers);
    setIconSize(kPictureSize);
    setMinimumHeight(60);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(kCellMargins);
    connect(header(), &QHeaderView::sectionClicked, this, &RowList::SortBy);
    // Handlers open dialogs and reload the list, which must wait until the view is done with the click.
    m_model->onChecked = [this](const Row& row) {
        QTimer::singleShot(0, this, [this, row] {
            SelectId(row.id);
            if (onChecked) {
                onChecked(row);
            }
        });
    };
}

void RowList::SetColumns(std::vector<Column> columns) {
    m_model->SetColumns(std::move(columns));
    FitColumns();
}

void RowList::ShowColumn(int column, bool shown) {
    setColumnHidden(column, !shown);
    FitColumns();
}

void RowList::SetSorting(SortKeys keys, SortOrder order) {
    m_keys = std::move(keys);
    m_order = std::move(order);
}

void RowList::SortBy(int column) {
    if (Count() == 0 || !m_keys || column >= header()->count() || !m_model->Columns()[column].sorts) {
        return;
    }
    const auto current = Current();
    m_order.Click(column);
    Arrange();
    SelectId(current ? current->id : Sjis());
}

void RowList::Arrange() {
    m_model->Arrange(m_keys, m_order);
    if (Count() == 0) {
        setFirstColumnSpanned(0, {}, true);
    }
}

void RowList::SetRows(std::vector<Row> rows, const Sjis& emptyText) {
    m_model->SetRows(std::move(rows), emptyText);
    Arrange();
    Select(0);
}

void RowList::Reload(std::vector<Row> rows, const Sjis& emptyText) {
    const auto current = Current();
    SetRows(std::move(rows), emptyText);
    if (current) {
        SelectId(current->id);
    }
}

void RowList::Change(const Sjis& id, const std::function<void(Row&)>& change) {
    if (const auto position = PositionOf(id)) {
        Row row = At(*position);
        change(row);
        m_model->Replace(*position, std::move(row));
    }
}

std::optional<int> RowList::PositionOf(const Sjis& id) const {
    for (int position = 0; position < Count(); ++position) {
        if (m_model->At(position).id == id) {
            return position;
        }
    }
    return std::nullopt;
}

std::vector<int> RowList::SelectedPositions() const {
    std::vector<int> positions;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        if (index.row() < Count()) {
            positions.push_back(index.row());
        }
    }
    std::ranges::sort(positions);
    return positions;
}

std::optional<Row> RowList::Current() const {
    const std::vector<int> positions = SelectedPositions();
    return positions.empty() ? std::nullopt : std::optional(At(positions.front()));
}

int RowList::CurrentPosition() const {
    const std::vector<int> positions = SelectedPositions();
    return positions.empty() ? 0 : positions.front();
}

std::vector<Row> RowList::SelectedRows() const {
    std::vector<Row> rows;
    for (const int position : SelectedPositions()) {
        rows.push_back(At(position));
    }
    return rows;
}

void RowList::Select(int position) {
    const QModelIndex index = m_model->index(std::clamp(position, 0, std::max(Count() - 1, 0)), 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (index.isValid()) {
        scrollTo(index);
    } else {
        Call(onSelectionChanged);
    }
}

void RowList::FitColumns() {
    const std::vector<Column>& columns = m_model->Columns();
    const auto sampleWidth = [this](const Column& column) {
        return fontMetrics().horizontalAdvance(column.sample) + kCellMargins;
    };
    int freeWidth = viewport()->width();
    int shares = 0;
    for (int index = 0; const Column& column : columns) {
        if (!isColumnHidden(index)) {
            shares += column.sample.isEmpty() || column.grows ? column.share : 0;
            freeWidth -= column.sample.isEmpty() ? 0 : sampleWidth(column);
        }
        ++index;
    }
    // Every column that shares the rest may be hidden.
    for (int index = 0; const Column& column : columns) {
        const int share = shares > 0 ? freeWidth * column.share / shares : 0;
        setColumnWidth(index++, column.sample.isEmpty() ? share
                                : column.grows          ? sampleWidth(column) + std::max(share, 0)
                                                        : sampleWidth(column));
    }
}

void RowList::resizeEvent(QResizeEvent* event) {
    FitColumns();
    QTreeView::resizeEvent(event);
}

void RowList::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTreeView::selectionChanged(selected, deselected);
    Call(onSelectionChanged);
}

void RowList::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const auto current = Current();
    if (key == Qt::Key_Delete && current) {
        Call(onDeleteKey);
    } else if (key == Qt::Key_Space && current && current->checked) {
        m_model->setData(m_model->index(CurrentPosition(), 0), *current->checked ? Qt::Unchecked : Qt::Checked,
                         Qt::CheckStateRole);
    } else if (key >= Qt::Key_1 && key <= Qt::Key_9 && event->modifiers().testFlag(Qt::AltModifier)) {
        SortBy(key - Qt::Key_1);
    } else {
        QTreeView::keyPressEvent(event);
    }
}

void RowList::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid() && index.row() < Count()) {
        Select(index.row());
        Call(onDecide);
    }
}

}  // namespace kuralim::client
