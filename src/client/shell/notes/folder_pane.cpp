#include "client/shell/notes/folder_pane.h"

#include <QBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <algorithm>

#include "base/files.h"
#include "base/format.h"
#include "client/shell/lists/row_list.h"
#include "desktop/application.h"
#include "desktop/look.h"
#include "formats/japanese_text.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

constexpr std::size_t kAuthorBytes = 22;

std::vector<Column> ColumnsOf(const FolderPane::Look& look) {
    std::vector<Column> columns = {{.heading = look.titleHeading, .share = 2}};
    if (look.details == FolderPane::Details::Date) {
        columns.push_back({.heading = "作成年月日", .sample = "0000.00.00 00:00"});
    } else if (look.details == FolderPane::Details::PagesAndAuthor) {
        columns.push_back({.heading = "ﾍﾟｰｼﾞ", .sample = "00000", .alignment = Qt::AlignRight});
        columns.push_back({.heading = "名前"});
    }
    return columns;
}

/// The two-list screens pad the month and day with blanks, where the note list writes zeros.
Sjis ShownDate(const Sjis& date) {
    return Format("%4d.%2d.%2d%s", date.Left(4).ToInt(), date.Mid(5, 2).ToInt(), date.Mid(8, 2).ToInt(), date.Mid(10));
}

std::vector<Sjis> CellsOf(const NoteEntry& note, FolderPane::Details details) {
    if (details == FolderPane::Details::PagesAndAuthor) {
        return {TrimBlanks(note.title), Format("%3d", note.pageCount),
                FitText(note.author, kAuthorBytes, CutMark::None)};
    }
    return {TrimBlanks(note.title), ShownDate(note.date)};
}

}  // namespace

FolderPane::FolderPane(const QString& name)
    : m_layout(new QVBoxLayout(this)),
      m_path(desktop::TextLabel({}, desktop::TextRole::Small)),
      m_list(new RowList(name)) {
    m_path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_list->AllowSeveral(true);
    m_list->onDecide = [this] { OpenCurrentRow(); };
    auto* enter = new QShortcut(m_list);
    enter->setKeys({Qt::Key_Return, Qt::Key_Enter});
    enter->setContext(Qt::WidgetShortcut);
    connect(enter, &QShortcut::activated, this, &FolderPane::OpenCurrentRow);

    m_layout->setContentsMargins({});
    m_layout->setSpacing(4);
    m_layout->addWidget(m_path);
    m_layout->addWidget(m_list, 1);
    setFocusProxy(m_list);
}

void FolderPane::AddAbove(QWidget* widget) {
    m_layout->insertWidget(0, widget);
}

void FolderPane::AddBelow(QWidget* button, bool startsRow) {
    if (startsRow || m_buttonRow == nullptr) {
        m_buttonRow = new QHBoxLayout;
        m_layout->addLayout(m_buttonRow);
    }
    m_buttonRow->addWidget(button);
}

void FolderPane::ListNotes(Path folder) {
    const desktop::WaitCursor wait;
    m_folder = folder.empty() || IsFolder(folder) ? std::move(folder) : m_top;
    m_folders.clear();
    m_notes.clear();
    if (!m_folder.empty()) {
        if (!IsAtTop()) {
            m_folders.push_back(m_folder.Parent());
        }
        for (const FileInfo& subfolder : ListSubfolders(m_folder)) {
            m_folders.push_back(m_folder / subfolder.path.Leaf());
        }
        m_notes = ReadNoteEntries(m_folder, "?*.ntd");
        std::ranges::stable_sort(m_notes, std::greater(), &NoteEntry::date);
    }
    const Sjis path = m_look.showsWholePath ? m_folder.Text() : PathBelow(m_top, m_folder);
    m_path->setText(ToQt(ShortenText(path, m_look.pathBytes)));
    ShowRows();
}

void FolderPane::ShowRows() {
    std::vector<Row> rows;
    const auto add = [&](std::vector<Sjis> cells, const QString& picture) {
        rows.push_back({.id = Sjis::Number(std::ssize(rows)),
                        .cells = std::move(cells),
                        .picture = picture,
                        .isFolder = rows.size() < m_folders.size()});
    };
    for (const Path& folder : m_folders) {
        if (rows.empty() && !IsAtTop()) {
            add({}, "common/folder_up");
        } else {
            add({folder.Name()}, "common/folder");
        }
    }
    for (const NoteEntry& note : m_notes) {
        add(CellsOf(note, m_look.details), "common/note");
    }
    m_list->SetColumns(ColumnsOf(m_look));
    m_list->SetRows(std::move(rows));
    m_list->clearSelection();
}

PaneSelection FolderPane::Selection() const {
    PaneSelection selection;
    for (const Row& row : m_list->SelectedRows()) {
        const auto position = static_cast<std::size_t>(row.id.ToInt());
        if (position >= m_folders.size()) {
            selection.notes.push_back(m_notes.at(position - m_folders.size()).path);
        } else if (position == 0 && !IsAtTop()) {
            selection.upRow = true;
        } else {
            selection.folders.push_back(m_folders[position]);
        }
    }
    return selection;
}

std::vector<Sjis> FolderPane::Titles() const {
    std::vector<Sjis> titles;
    for (const Path& folder : m_folders) {
        titles.push_back(titles.empty() && !IsAtTop() ? ".." : folder.Name());
    }
    for (const NoteEntry& note : m_notes) {
        titles.push_back(note.title);
    }
    return titles;
}

void FolderPane::OpenCurrentRow() {
    const int position = m_list->currentIndex().row();
    if (position >= 0 && position < std::ssize(m_folders)) {
        onOpenFolder(Path(m_folders[position]));
    }
}

}  // namespace kuralim::client
