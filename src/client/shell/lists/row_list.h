#pragma once

#include <QTreeView>

#include "client/shell/lists/row_model.h"

namespace kuralim::client {

/// A list with headings, as all screens show it. A click on a heading, or Alt with the column's number, sorts it.
///
/// Rows are handed out as copies: a dialog that an action opens may see the list reloaded behind it.
class RowList : public QTreeView {
public:
    /// `name` is the accessible name.
    explicit RowList(const QString& name, QWidget* parent = nullptr);

    /// Empties the list.
    void SetColumns(std::vector<Column> columns);
    void SetHeading(int column, const Sjis& heading) { m_model->SetHeading(column, heading); }
    void ShowColumn(int column, bool shown);
    /// Takes effect with the next rows. A list without sorting keeps the order it is given.
    void SetSorting(SortKeys keys, SortOrder order);
    const SortOrder& Order() const { return m_order; }
    /// As a click on the heading does.
    virtual void SortBy(int column);
    void AllowSeveral(bool allow) { setSelectionMode(allow ? ExtendedSelection : SingleSelection); }

    /// Sorts the rows and selects the first. Without any, shows `emptyText`.
    void SetRows(std::vector<Row> rows, const Sjis& emptyText = {});
    /// The same, but keeps the selected row selected if it is still there.
    void Reload(std::vector<Row> rows, const Sjis& emptyText = {});
    /// Changes the row with this id where it stands.
    void Change(const Sjis& id, const std::function<void(Row&)>& change);
    // These take at least one row, and leave the others where they stand.
    void Insert(int position, const std::vector<Row>& rows) { m_model->Insert(position, rows); }
    void Remove(int position, int count) { m_model->Remove(position, count); }

    int Count() const { return m_model->Count(); }
    Row At(int position) const { return m_model->At(position); }
    std::optional<int> PositionOf(const Sjis& id) const;

    /// The first selected row; the position is 0 without one.
    std::optional<Row> Current() const;
    int CurrentPosition() const;
    std::vector<Row> SelectedRows() const;
    /// The nearest row to a position outside the list.
    void Select(int position);
    /// The first row when none has this id.
    void SelectId(const Sjis& id) { Select(PositionOf(id).value_or(0)); }

    /// A double click on a row, with either button.
    std::function<void()> onDecide;
    std::function<void()> onDeleteKey;
    std::function<void()> onSelectionChanged;
    /// The user has switched a check box. The row, now selected, shows the new state.
    std::function<void(const Row&)> onChecked;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    std::vector<int> SelectedPositions() const;
    void Arrange();
    void FitColumns();

    RowModel* m_model;
    SortKeys m_keys;
    SortOrder m_order;
};

}  // namespace kuralim::client
