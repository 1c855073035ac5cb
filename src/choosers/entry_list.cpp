#include "choosers/entry_list.h"

#include "desktop/look.h"

namespace kuralim::choosers {

EntryList::EntryList(const QString& name) {
    setAccessibleName(name);
    setUniformItemSizes(true);
    setIconSize({24, 24});
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void EntryList::SetEntries(std::vector<FolderEntry> entries) {
    clear();
    m_entries = std::move(entries);
    QStringList names;
    for (const FolderEntry& entry : m_entries) {
        names << entry.shownName;
    }
    addItems(names);
    Filled();
    scrollToTop();
}

std::optional<FolderEntry> EntryList::SelectedEntry() const {
    const QModelIndexList selected = selectedIndexes();
    return selected.isEmpty() ? std::nullopt : std::optional(EntryAt(selected.first().row()));
}

void EntryList::RemoveSelectedEntry() {
    if (const QModelIndexList selected = selectedIndexes(); !selected.isEmpty()) {
        const int row = selected.first().row();
        // Otherwise Qt selects the neighbour, and a second click would delete that too.
        clearSelection();
        setCurrentIndex({});
        delete takeItem(row);
        m_entries.erase(m_entries.begin() + row);
    }
}

QItemSelectionModel::SelectionFlags EntryList::selectionCommand(const QModelIndex& index, const QEvent* event) const {
    // Ctrl is held to turn a stamp; Qt would take the choice back instead.
    const QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
    return command.testFlag(QItemSelectionModel::Deselect) ? QItemSelectionModel::NoUpdate : command;
}

void CFileListBox::Filled() {
    for (int row = 0; row < count(); ++row) {
        item(row)->setIcon(desktop::PictureIcon(PictureOfEntry(EntryAt(row), m_options)));
    }
}

QString PictureOfEntry(const FolderEntry& entry, const FolderOptions& options) {
    if (!entry.IsFile()) {
        return entry.kind == FolderEntry::Kind::Parent ? "common/folder_up" : "common/folder";
    }
    switch (KindOfFile(entry.path, options)) {
    case FileKind::Picture: return "common/picture";
    case FileKind::Text: return "common/text";
    case FileKind::Wave: return "mascot/sound";
    case FileKind::Video: return "mascot/video";
    case FileKind::Midi:
    case FileKind::Other: break;
    }
    return "mascot/object";
}

}  // namespace kuralim::choosers
