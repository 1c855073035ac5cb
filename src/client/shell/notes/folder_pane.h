#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "client/shell/helpers/note_files.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace kuralim::client {

class RowList;

/// The selected rows of a pane, by kind.
struct PaneSelection {
    bool upRow = false;
    std::vector<Path> folders;
    std::vector<Path> notes;

    std::size_t Count() const { return folders.size() + notes.size() + (upRow ? 1 : 0); }
    bool IsOnlyUpRow() const { return upRow && Count() == 1; }
};

/// One side of a two-list screen: a folder's path, and below it the way up, its sub-folders by name and its notes,
/// newest first. It never leaves its top folder.
class FolderPane : public QWidget {
public:
    /// What stands beside the titles.
    enum class Details { None, Date, PagesAndAuthor };

    struct Look {
        Sjis titleHeading = "題名";
        Details details = Details::None;
        std::size_t pathBytes = 0;
        /// Otherwise the path is given from the top folder on.
        bool showsWholePath = false;
    };

    /// `name` is the accessible name of the list.
    explicit FolderPane(const QString& name);

    /// Takes effect with the next listing.
    void SetLook(const Look& look) { m_look = look; }
    void SetTop(const Path& top) { m_top = top; }
    /// Lists `folder`, or the top folder if it has gone. An empty path lists nothing.
    void ListNotes(Path folder);

    const Path& Folder() const { return m_folder; }
    bool IsAtTop() const { return m_folder.SameAs(m_top); }
    bool IsEmpty() const { return m_folders.empty() && m_notes.empty(); }
    PaneSelection Selection() const;
    /// The titles of the notes and the names of the folders.
    std::vector<Sjis> Titles() const;

    void AddAbove(QWidget* widget);
    /// Buttons share a row until one asks for a new one.
    void AddBelow(QWidget* button, bool startsRow = false);

    /// The user wants to see another folder here.
    std::function<void(const Path&)> onOpenFolder;

private:
    void OpenCurrentRow();
    void ShowRows();

    Look m_look;
    Path m_top;
    Path m_folder;
    /// In the order of the rows. Below the top, the first folder is the way up.
    std::vector<Path> m_folders;
    std::vector<NoteEntry> m_notes;

    QVBoxLayout* m_layout;
    QHBoxLayout* m_buttonRow = nullptr;
    QLabel* m_path;
    RowList* m_list;
};

}  // namespace kuralim::client
