#pragma once

#include <optional>

#include "client/shell/frame/screen.h"
#include "client/shell/notes/folder_pane.h"
#include "client/shell/notes/note_titles.h"

namespace kuralim::client {

/// Two folders side by side, with buttons between them that carry notes across. The left one is a folder of the
/// user's own notes.
class TwoListScreen : public Screen {
public:
    /// Lists both sides and runs the screen modally.
    void Run();

protected:
    /// The hints of a command that carries notes.
    struct CarryHints {
        Sjis nothingSelected;
        Sjis onlyFolders;
        Sjis someFolders;
    };

    using Carrier = std::function<Transfer(const Path& source, const Path& target)>;

    TwoListScreen(QWidget* parent, ClientState& state, const Sjis& caption, const QString& picture);

    /// Names the two buttons between the lists.
    void SetCarryButtons(const Sjis& toRight, const Sjis& toLeft);
    /// A button below a list, enabled while that list has rows.
    QPushButton* AddRowCommand(FolderPane& pane, const QString& text, const QString& picture, Action action,
                               bool startsRow = false);
    QPushButton* NewSmallButton(const QString& text, const QString& picture, Action action);

    /// The folder that the right side starts on; empty for none.
    virtual Path FirstRightFolder() const = 0;
    /// `screenWidth` is 0 unless the screen is shown at full size.
    virtual FolderPane::Look LookOf(const FolderPane& pane, int screenWidth) const = 0;
    virtual void Carry(FolderPane& from, FolderPane& to) = 0;
    /// Asked before each listing. False closes the screen.
    virtual bool MayList(const FolderPane& /*pane*/) { return true; }
    virtual void UpdateButtons();

    bool Fill(FolderPane& pane, const Path& folder);
    void FillBoth();

    CarryHints CopyHints() const;
    /// The selected notes, after any hint about what else, or that nothing, is selected.
    std::vector<Path> NotesToCarry(const FolderPane& from, const CarryHints& hints);
    /// Gives each note a free name in the folder of `to`, and stops at the first failure.
    void CarryNotes(const std::vector<Path>& notes, const FolderPane& to, const Carrier& carrier, const Sjis& diskFull,
                    const Retitle& retitle = {});
    /// Deletes the selected rows after a question. The server hears only of the notes on the left.
    void OnDelete(FolderPane& pane);

    void Hint(const Sjis& text);
    void Tell(const Sjis& text);

    FolderPane& m_left;
    FolderPane& m_right;
    QPushButton* m_toRight;
    QPushButton* m_toLeft;

private:
    std::vector<std::pair<QPushButton*, const FolderPane*>> m_rowCommands;
};

}  // namespace kuralim::client
