#pragma once

#include <QListWidget>
#include <optional>

#include "choosers/folder_listing.h"

namespace kuralim::choosers {

/// A list of the entries of one folder.
class EntryList : public QListWidget {
public:
    /// `name` is the accessible name.
    explicit EntryList(const QString& name);

    /// Replaces the contents; nothing is selected afterwards.
    void SetEntries(std::vector<FolderEntry> entries);
    std::optional<FolderEntry> SelectedEntry() const;
    void RemoveSelectedEntry();

protected:
    const FolderEntry& EntryAt(int row) const { return m_entries[row]; }
    /// The rows are new.
    virtual void Filled() = 0;

    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;

private:
    std::vector<FolderEntry> m_entries;
};

/// One line for each entry, with an icon for its kind.
class CFileListBox : public EntryList {
public:
    CFileListBox(const QString& name, const FolderOptions& options) : EntryList(name), m_options(options) {}

protected:
    void Filled() override;

private:
    FolderOptions m_options;
};

/// The name of the picture that stands for an entry.
QString PictureOfEntry(const FolderEntry& entry, const FolderOptions& options);

}  // namespace kuralim::choosers
