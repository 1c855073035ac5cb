#pragma once

#include <QWidget>

#include "printing/contents/catalogue.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kuralim::printing {

/// The boards or the databases of a catalogue, ten to a page. A click on a row, or the space bar, turns its tick.
class ItemList : public QWidget {
public:
    explicit ItemList(Catalogue& catalogue);

    /// Begins at the first page.
    void ShowKind(ItemKind kind);
    /// Takes over the catalogue's ticks.
    void Refresh() { ShowListPage(m_page); }

private:
    void SetListHeader();
    void ShowListPage(int page);
    void TurnTick(QTreeWidgetItem* item);

    Catalogue& m_catalogue;
    ItemKind m_kind = ItemKind::Database;
    /// From 0.
    int m_page = 0;
    QTreeWidget* m_rows;
    QPushButton* m_previous;
    QPushButton* m_next;
};

}  // namespace kuralim::printing
