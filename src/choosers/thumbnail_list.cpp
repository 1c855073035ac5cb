#include "choosers/thumbnail_list.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "choosers/previews.h"
#include "desktop/look.h"

namespace kuralim::choosers {
namespace {

/// A cell's size where there is room: its picture area and a line for the name.
constexpr QSize kField(160, 100);
constexpr int kPadding = 4;
constexpr int kLeastNameHeight = 20;
constexpr QSize kCell(kField.width() + 2 * kPadding, kField.height() + kLeastNameHeight + 2 * kPadding);
constexpr int kCellsAcross = 3;
constexpr int kReaderThreads = 4;
constexpr std::size_t kTextBytes = 511;
/// Narrower pictures cannot be put into a note.
constexpr int kNarrowestPicture = 8;

QImage ReadCellPicture(const Path& file, QSize field, qreal scale) {
    QImage picture = ReadPreviewPicture(ThumbnailFileOf(file));
    if (picture.isNull()) {
        picture = ReadPreviewPicture(file);
        if (picture.width() < kNarrowestPicture && !file.HasExtension(".GIF")) {
            return {};
        }
    }
    const QSize inside = field - QSize(2, 2);
    if (picture.size().boundedTo(inside) == picture.size()) {
        return picture;
    }
    const QSize shown = picture.size().scaled(inside, Qt::KeepAspectRatio).expandedTo({1, 1});
    picture = ReducedToFit(picture, shown * scale);
    picture.setDevicePixelRatio(std::max(1.0, static_cast<qreal>(picture.width()) / shown.width()));
    return picture;
}

void DrawFolder(QPainter& painter, const QRect& area, const FolderEntry& entry) {
    const bool isParent = entry.kind == FolderEntry::Kind::Parent;
    desktop::DrawPicture(painter, isParent ? "choosers/parent_cell" : "choosers/folder_cell", area);
    if (!isParent) {
        const int twoLines = 2 * painter.fontMetrics().lineSpacing();
        const QRect label(area.left() + area.width() / 8, area.center().y() - 4, area.width() * 3 / 4, twoLines);
        const bool oneLine = painter.fontMetrics().horizontalAdvance(entry.shownName) <= label.width();
        painter.setPen(desktop::colour::kInk);
        painter.drawText(label, Qt::AlignHCenter | (oneLine ? Qt::AlignVCenter : Qt::AlignTop) | Qt::TextWrapAnywhere,
                         entry.shownName);
    }
}

}  // namespace

class CThumbListBox::Painter : public QStyledItemDelegate {
public:
    explicit Painter(CThumbListBox* list) : QStyledItemDelegate(list), m_list(*list) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return m_list.m_cell; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        m_list.DrawItem(*painter, option.rect, index.row(), option.state.testFlag(QStyle::State_Selected));
        painter->restore();
    }

private:
    CThumbListBox& m_list;
};

CThumbListBox::CThumbListBox(const QString& name)
    : EntryList(name), m_readers(kReaderThreads, [](const std::string& reason) {
          // The cell stays as it is, the others are read.
          qWarning("thumbnail: %s", reason.c_str());
      }) {
    setItemDelegate(new Painter(this));
    SetCell(kCell);
}

void CThumbListBox::FitInto(QSize room) {
    const QSize chrome = size() - kCellsAcross * m_cell;
    // Three by three always: on a small screen the cells shrink, never to less than a name and some picture.
    const int nameHeight = NameHeight();
    const QSize least(kCell.width() / 2, nameHeight + 2 * kPadding + kField.height() / 3);
    const QSize free = room - chrome;
    SetCell(QSize(free.width() / kCellsAcross, free.height() / kCellsAcross).boundedTo(kCell).expandedTo(least));
}

int CThumbListBox::NameHeight() const {
    return std::max(fontMetrics().height(), kLeastNameHeight);
}

void CThumbListBox::SetCell(QSize cell) {
    m_cell = cell;
    const QSize field = cell - QSize(2 * kPadding, 2 * kPadding + NameHeight());
    if (field != m_field) {
        m_field = field;
        // Pictures already read were reduced for the old size.
        Filled();
    }
    desktop::MakeGrid(*this, m_cell, kCellsAcross, kCellsAcross);
    doItemsLayout();
}

CThumbListBox::~CThumbListBox() {
    m_readers.ClearPending();
    m_readers.WaitForDone();
}

void CThumbListBox::Filled() {
    m_readers.ClearPending();
    ++m_filling;
    m_pending = 0;
    m_cells.assign(count(), {});
}

void CThumbListBox::StartReading(int row) {
    m_cells[row].state = Cell::State::Reading;
    ++m_pending;
    const auto read = [this, row, file = EntryAt(row).path, texts = m_mode == FileFilter::Texts, filling = m_filling,
                       field = m_field, scale = devicePixelRatioF()] {
        const Cell cell{Cell::State::Read, texts ? QImage() : ReadCellPicture(file, field, scale),
                        texts ? ReadPreviewText(file, kTextBytes) : QString()};
        m_read.Post([this, row, filling, cell] {
            if (filling == m_filling) {
                m_cells[row] = cell;
                --m_pending;
                update(model()->index(row, 0));
            }
        });
    };
    // The latest request goes first: earlier cells may have been scrolled away.
    m_readers.Post(read, ++m_requests);
}

void CThumbListBox::DrawItem(QPainter& painter, const QRect& area, int row, bool selected) {
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(desktop::colour::kAccent);
        painter.drawRoundedRect(area, 6, 6);
    }
    const FolderEntry& entry = EntryAt(row);
    if (!entry.IsFile()) {
        DrawFolder(painter, area.adjusted(kPadding, kPadding, -kPadding, -kPadding), entry);
        return;
    }
    const QRect field(area.topLeft() + QPoint(kPadding, kPadding), m_field);
    const QRect name(field.left(), field.bottom() + 1, field.width(), NameHeight());
    painter.setPen(selected ? QColor(Qt::white) : desktop::colour::kInk);
    painter.drawText(name, Qt::AlignCenter, fontMetrics().elidedText(entry.shownName, Qt::ElideMiddle, name.width()));
    DrawFile(painter, field, row);
}

void CThumbListBox::DrawFile(QPainter& painter, const QRect& field, int row) {
    const Cell& cell = m_cells[row];
    painter.fillRect(field,
                     m_mode == FileFilter::Texts ? desktop::colour::kGrey.lighter(115) : desktop::colour::kCream);
    if (cell.state == Cell::State::Unread) {
        StartReading(row);
    }
    if (cell.state != Cell::State::Read) {
        return;
    }
    if (m_mode == FileFilter::Texts) {
        painter.setPen(desktop::colour::kInk);
        painter.drawText(field.adjusted(3, 3, -3, -3), Qt::TextExpandTabs, cell.text);
    } else if (cell.picture.isNull()) {
        desktop::DrawPicture(painter, "choosers/unreadable_cell", field);
    } else {
        const QSize free = field.size() - cell.picture.deviceIndependentSize().toSize();
        painter.drawImage(field.topLeft() + QPoint(free.width() / 2, free.height() / 2), cell.picture);
    }
}

}  // namespace kuralim::choosers
