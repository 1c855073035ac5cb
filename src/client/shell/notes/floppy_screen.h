#pragma once

#include "client/shell/notes/two_list_screen.h"

namespace kuralim::client {

/// The screen "フロッピー": copy notes to the floppy and back. A floppy that takes a user's notes becomes their note
/// disk.
class CFloppyDlg : public TwoListScreen {
public:
    CFloppyDlg(QWidget* parent, ClientState& state);

protected:
    Path FirstRightFolder() const override;
    FolderPane::Look LookOf(const FolderPane& pane, int screenWidth) const override;
    void Carry(FolderPane& from, FolderPane& to) override;
    bool MayList(const FolderPane& pane) override;

private:
    /// Leaves the user's identity on the floppy. Refuses one that is someone else's.
    bool CopyLoginDat();
    Sjis DriveName() const;

    char m_drive;
};

}  // namespace kuralim::client
