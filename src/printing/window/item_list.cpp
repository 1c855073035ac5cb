#include "printing/window/item_list.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QShortcut>
#include <QTreeWidget>
#include <algorithm>

#include "desktop/look.h"
#include "pictures/qt_text.h"

namespace kuralim::printing {
namespace {

constexpr int kRowsPerPage = 10;
constexpr int kRowHeight = 30;
constexpr int kListWidth = 820;
constexpr int kTickColumn = 0;
constexpr int kNameColumn = 1;

/// Wants room for a page of rows, but scrolls on a screen too small for that.
class RowList : public QTreeWidget {
public:
    // Two more rows make room for the header and the frame.
    QSize sizeHint() const override { return {kListWidth, (kRowsPerPage + 2) * kRowHeight}; }
};

QPushButton* PagingButton(const QString& text, const QString& picture) {
    auto* button = new desktop::PictureButton(text, picture);
    button->setAutoDefault(false);
    QSizePolicy policy = button->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    button->setSizePolicy(policy);
    return button;
}

QTreeWidgetItem* MakeItem(const CatalogueRow& row) {
    auto* item = new QTreeWidgetItem;
    // The whole row takes the click, so the box must not turn by itself as well.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(kTickColumn, row.ticked ? Qt::Checked : Qt::Unchecked);
    item->setSizeHint(kTickColumn, {0, kRowHeight});
    for (int cell = 0; cell < std::ssize(row.cells); ++cell) {
        item->setText(kNameColumn + cell, ToQt(row.cells[cell]));
    }
    return item;
}

}  // namespace

ItemList::ItemList(Catalogue& catalogue)
    : m_catalogue(catalogue),
      m_rows(new RowList),
      m_previous(PagingButton("前のページへ", "common/arrow_left")),
      m_next(PagingButton("次のページへ", "common/arrow_right")) {
    m_rows->setAccessibleName("印刷するもの");
    m_rows->setRootIsDecorated(false);
    m_rows->setAllColumnsShowFocus(true);
    m_rows->header()->setStretchLastSection(false);
    m_rows->header()->setSectionsMovable(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_rows);
    auto* paging = new QHBoxLayout;
    layout->addLayout(paging);
    paging->addWidget(m_previous);
    paging->addStretch();
    paging->addWidget(m_next);

    connect(m_rows, &QTreeWidget::itemClicked, this, &ItemList::TurnTick);
    new QShortcut(
        Qt::Key_Space, m_rows, [this] { TurnTick(m_rows->currentItem()); }, Qt::WidgetShortcut);
    connect(m_previous, &QPushButton::clicked, this, [this] { ShowListPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { ShowListPage(m_page + 1); });
    ShowKind(m_kind);
}

void ItemList::ShowKind(ItemKind kind) {
    m_kind = kind;
    SetListHeader();
    ShowListPage(0);
}

void ItemList::SetListHeader() {
    const QStringList labels = m_kind == ItemKind::Database
                                   ? QStringList{"印刷", "データベース名", "科目", "学年", "作成年月日", "学校名"}
                                   : QStringList{"印刷", "電子掲示板名"};
    m_rows->setColumnCount(static_cast<int>(labels.size()));
    m_rows->setHeaderLabels(labels);
    m_rows->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_rows->header()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
}

void ItemList::ShowListPage(int page) {
    m_page = page;
    const std::vector<CatalogueRow>& rows = m_catalogue.Rows(m_kind);
    const int count = static_cast<int>(rows.size());
    const int end = std::min(count, (page + 1) * kRowsPerPage);
    m_rows->clear();
    for (int index = page * kRowsPerPage; index < end; ++index) {
        m_rows->addTopLevelItem(MakeItem(rows[index]));
    }
    m_previous->setVisible(page > 0);
    m_next->setVisible(end < count);
}

void ItemList::TurnTick(QTreeWidgetItem* item) {
    if (item == nullptr) {
        return;
    }
    bool& ticked = m_catalogue.Rows(m_kind)[m_page * kRowsPerPage + m_rows->indexOfTopLevelItem(item)].ticked;
    ticked = !ticked;
    item->setCheckState(kTickColumn, ticked ? Qt::Checked : Qt::Unchecked);
}

}  // namespace kuralim::printing
