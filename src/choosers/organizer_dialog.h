#pragma once

#include <QDialog>

#include "choosers/entry_list.h"

namespace kuralim::choosers {

class PreviewButton;

/// Walks through my folder or everyone's folder to look at files, copy them into the other one, and delete them.
class CFolderOrganizerDlg : public QDialog {
public:
    CFolderOrganizerDlg(FolderHost& host, QWidget* parent, FolderKind kind);

    /// False, after a message, when the folder is not there.
    bool Run();

    void reject() override;

private:
    class PreviewPane;

    void ShowFolder(const Path& folder);
    void ShowSelected();
    void CopySelected();
    void DeleteSelected();
    void DeleteFolder(const Path& folder);
    void DeleteFile(const Path& file);

    FolderHost& m_host;
    FolderKind m_kind;
    CFileListBox* m_list;
    PreviewButton* m_show;
};

}  // namespace kuralim::choosers
