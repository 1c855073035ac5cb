#include "gateway/ui/window/mail_list_view.h"

#include <QHeaderView>
#include <algorithm>
#include <set>

#include "formats/japanese_text.h"
#include "pictures/qt_text.h"

namespace kuralim::gateway {
namespace {

constexpr std::size_t kCenturySize = 2;
constexpr std::size_t kSendSubjectSize = 38;
constexpr char kWidestAddress[] = "あああああ <00000000000000000000>";
constexpr char kNarrowestAddress[] = "あああああ <0000>";
/// Full-width letters of a subject that stay in sight.
constexpr int kSubjectLetters = 12;

Sjis WithoutReplyPrefix(const Sjis& subject) {
    return subject.StartsWithNoCase("Re: ") || subject.StartsWithNoCase("Fw: ") ? subject.Mid(4) : subject;
}

QString EmptyNotice(Direction direction, ListKind kind) {
    if (direction == Direction::Send) {
        return kind == ListKind::Waiting ? "◆送信待ちのメールはありません。" : "◆送信済みのメールはありません。";
    }
    return kind == ListKind::Waiting ? "◆受信待ちのメールはありません。" : "◆受信済みメール記録はありません。";
}

}  // namespace

MailListView::MailListView() {
    setAccessibleName("メールの一覧");
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(ExtendedSelection);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    connect(header(), &QHeaderView::sectionClicked, this, &MailListView::OnColumnClick);
}

void MailListView::SetLayout(Direction direction, ListKind kind, const QString& notice) {
    struct Column {
        Field field;
        QString heading;
        QString widestText;
    };
    const bool sends = direction == Direction::Send;
    const Column subject{Field::Subject, "題名"};
    std::vector<Column> columns = {{Field::Sender, "送信者", "00000 あああああ"}};
    if (sends) {
        columns.insert(columns.end(), {subject, {Field::Address, "送信先", kWidestAddress}});
    } else if (kind == ListKind::Records) {
        columns.insert(columns.end(), {{Field::Address, "アドレス", kWidestAddress}, subject});
    } else {
        columns.push_back(subject);
    }
    columns.push_back({Field::Date, sends ? "送信日" : "受信日", "00.00.00 00:00"});
    if (kind == ListKind::Records) {
        columns.push_back({Field::Processing, sends ? "送信処理" : "受信処理", "00000ああ"});
    }

    m_direction = direction;
    m_kind = kind;
    m_rows.clear();
    m_columns.clear();
    m_ascendingColumn = -1;
    setColumnCount(static_cast<int>(columns.size()));
    for (const Column& column : columns) {
        const int index = static_cast<int>(m_columns.size());
        m_columns.push_back(column.field);
        headerItem()->setText(index, column.heading);
        header()->setSectionResizeMode(
            index, column.field == Field::Subject ? QHeaderView::Stretch : QHeaderView::Interactive);
        setColumnWidth(index, fontMetrics().horizontalAdvance(column.widestText + "ああ"));
    }
    ShowNotice(notice);
}

void MailListView::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    FitAddressColumn();
}

void MailListView::FitAddressColumn() {
    const auto address = std::ranges::find(m_columns, Field::Address);
    if (address == m_columns.end()) {
        return;
    }
    int others = 0;
    for (std::size_t index = 0; index < m_columns.size(); ++index) {
        if (m_columns[index] != Field::Address && m_columns[index] != Field::Subject) {
            others += columnWidth(static_cast<int>(index));
        }
    }
    const int column = static_cast<int>(address - m_columns.begin());
    const int widest = fontMetrics().horizontalAdvance(QString(kWidestAddress) + "ああ");
    int narrowest = fontMetrics().horizontalAdvance(QString(kNarrowestAddress) + "ああ");
    int subject = fontMetrics().horizontalAdvance(QString(kSubjectLetters, u'あ'));
    if (!m_notice.isEmpty()) {
        // The list's only line stands in the subject's column; the empty address column gives it room, down to its
        // heading.
        subject = std::max(subject, fontMetrics().horizontalAdvance(m_notice + "ああ"));
        narrowest = header()->sectionSizeHint(column);
    }
    setColumnWidth(column, std::clamp(viewport()->width() - others - subject, narrowest, widest));
}

void MailListView::SetRows(std::vector<MailRow> rows, int position) {
    m_rows = std::move(rows);
    m_ascendingColumn = -1;
    if (m_rows.empty()) {
        return ShowNotice(EmptyNotice(m_direction, m_kind));
    }
    ShowRows();
    setCurrentItem(topLevelItem(std::clamp(position, 0, topLevelItemCount() - 1)));
}

std::vector<MailRow> MailListView::SelectedRows() const {
    std::vector<MailRow> selected;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (topLevelItem(static_cast<int>(i))->isSelected()) {
            selected.push_back(m_rows[i]);
        }
    }
    return selected;
}

int MailListView::FirstSelectedPosition() const {
    int position = 0;
    while (position < topLevelItemCount() && !topLevelItem(position)->isSelected()) {
        ++position;
    }
    return position;
}

Sjis MailListView::CellText(const MailRow& row, Field field) const {
    switch (field) {
    case Field::Sender: return row.sender;
    case Field::Address: return row.address;
    case Field::Date: return row.dateText.Mid(kCenturySize);
    case Field::Processing: return row.processing;
    case Field::Subject: break;
    }
    return m_direction == Direction::Send ? FitText(row.subject, kSendSubjectSize, CutMark::None) : row.subject;
}

void MailListView::ShowNotice(const QString& notice) {
    clear();
    m_notice = notice;
    FitAddressColumn();
    if (!notice.isEmpty()) {
        auto* item = new QTreeWidgetItem(this);
        item->setFlags(Qt::ItemIsEnabled);
        item->setText(
            static_cast<int>(std::find(m_columns.begin(), m_columns.end(), Field::Subject) - m_columns.begin()),
            notice);
    }
}

void MailListView::ShowRows() {
    clear();
    m_notice.clear();
    FitAddressColumn();
    for (const MailRow& row : m_rows) {
        QStringList cells;
        for (const Field field : m_columns) {
            cells << ToQt(CellText(row, field));
        }
        auto* item = new QTreeWidgetItem(this, cells);
        // A teacher judges a mail by its address, which may not fit. A tip is rich text, and strangers write these.
        for (int column = 0; column < cells.size(); ++column) {
            item->setToolTip(column, "<nobr>" + cells[column].toHtmlEscaped() + "</nobr>");
        }
    }
}

void MailListView::OnColumnClick(int column) {
    if (m_rows.empty()) {
        return;
    }
    const Field field = m_columns.at(column);
    const auto key = [&](const MailRow& row) {
        const Sjis text = field == Field::Date ? row.dateText : CellText(row, field);
        return (field == Field::Subject ? WithoutReplyPrefix(text) : text).Lower();
    };
    const bool descending = m_ascendingColumn == column;
    m_ascendingColumn = descending ? -1 : column;

    std::set<Path> selected;
    for (const MailRow& row : SelectedRows()) {
        selected.insert(row.file);
    }
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const MailRow& left, const MailRow& right) {
        return descending ? key(right) < key(left) : key(left) < key(right);
    });
    ShowRows();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        topLevelItem(static_cast<int>(i))->setSelected(selected.contains(m_rows[i].file));
    }
}

}  // namespace kuralim::gateway
