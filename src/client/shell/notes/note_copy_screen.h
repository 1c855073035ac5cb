#pragma once

#include "client/shell/notes/two_list_screen.h"

namespace kuralim::client {

/// Copies and deletes notes between one's own folders and any drive. A teacher can also correct a note there without
/// becoming its author.
class CNoteCopyDlg : public TwoListScreen {
public:
    CNoteCopyDlg(QWidget* parent, ClientState& state);

protected:
    Path FirstRightFolder() const override { return {}; }
    FolderPane::Look LookOf(const FolderPane& pane, int screenWidth) const override;
    void Carry(FolderPane& from, FolderPane& to) override;

private:
    void ChooseRightFolder();
    void Duplicate(FolderPane& pane);
    void OnEditInPlace(const FolderPane& pane);
    Sjis DiskFullText(const FolderPane& target) const;
};

}  // namespace kuralim::client
