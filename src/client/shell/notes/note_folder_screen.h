#pragma once

#include "client/shell/notes/two_list_screen.h"

namespace kuralim::client {

/// The screen "ノートフォルダ": sort one's own notes into folders.
class CNoteFolderDlg : public TwoListScreen {
public:
    CNoteFolderDlg(QWidget* parent, ClientState& state);

protected:
    Path FirstRightFolder() const override { return m_state.currentNoteFolder; }
    FolderPane::Look LookOf(const FolderPane& pane, int screenWidth) const override;
    void Carry(FolderPane& from, FolderPane& to) override;
    void UpdateButtons() override;

private:
    void OnMakeFolder();
    void OnRenameFolder();
    /// Asks for names until `apply` succeeds with a folder of that name on the left, or the user gives up.
    void AskForName(const Sjis& caption, const Sjis& initialName, const Sjis& nameTaken,
                    const std::function<Status(const Path&)>& apply);

    QPushButton* m_makeFolder;
};

}  // namespace kuralim::client
