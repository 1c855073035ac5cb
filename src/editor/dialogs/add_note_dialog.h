#pragma once

#include <QDialog>
#include <optional>

#include "editor/dialogs/note_listing.h"
#include "editor/messages/messages.h"

class QLabel;
class QTabBar;
class QTreeWidget;

namespace kuralim::editor {

struct NoteFolders {
    /// The folder of the note being edited, which is listed first.
    Path start;
    /// The session's note folder; `start` when it names none.
    Path notes;
    /// Empty when the user has no mail.
    Path mail;
};

struct NoteToAdd {
    Path file;
    bool beforeCurrentPage = false;
};

/// Chooses the note or received mail whose pages are to be added.
class CAddNoteDlg : public QDialog {
public:
    CAddNoteDlg(const Messages& messages, NoteFolders folders);

    std::optional<NoteToAdd> Run();

    void accept() override;

private:
    enum Tab { kNotesTab, kMailTab };

    const Path& RootOf(int tab) const { return tab == kMailTab ? m_folders.mail : m_folders.notes; }
    Sjis Noun() const;
    /// Changes nothing, and gives false, when `folder` is the root and empty.
    bool ShowFolder(int tab, const Path& folder);
    void OnTabChanged(int tab);
    void SelectTab(int tab);

    const Messages& m_messages;
    NoteFolders m_folders;
    std::vector<NoteEntry> m_entries;
    QTabBar* m_tabs;
    QTreeWidget* m_list;
    QLabel* m_instruction;
};

}  // namespace kuralim::editor
