#include "client/shell/notes/note_folder_screen.h"

#include "base/files.h"
#include "client/shell/boxes/note_folder_name_dialog.h"
#include "client/shell/handoff/hand_off.h"
#include "client/shell/notes/note_boxes.h"

namespace kuralim::client {
namespace {

constexpr int kNarrowestScreenWithDates = 1024;

bool IsFolderName(const Sjis& name) {
    return IsPlainName(name) && name.FindAnyOf("*?\"<>|") == Sjis::npos;
}

}  // namespace

CNoteFolderDlg::CNoteFolderDlg(QWidget* parent, ClientState& state)
    : TwoListScreen(parent, state, "ノートフォルダ", "common/folder"),
      m_makeFolder(NewSmallButton("ﾌｫﾙﾀﾞを作ろう", "common/folder_new", [this] { OnMakeFolder(); })) {
    m_right.SetTop(state.noteRoot);
    SetGuide("ノートをフォルダで整理しよう。");
    SetCarryButtons(state.Word(">>い動>>", ">>移動>>"), state.Word("<<い動<<", "<<移動<<"));
    m_left.AddBelow(m_makeFolder);
    AddRowCommand(m_left, "消そう", "common/trash", [this] { OnDelete(m_left); });
    m_left.AddBelow(NewSmallButton("ﾌｫﾙﾀﾞの名前を変えよう", "common/pencil", [this] { OnRenameFolder(); }), true);
}

FolderPane::Look CNoteFolderDlg::LookOf(const FolderPane& /*pane*/, int screenWidth) const {
    return {.details =
                screenWidth >= kNarrowestScreenWithDates ? FolderPane::Details::Date : FolderPane::Details::None};
}

void CNoteFolderDlg::UpdateButtons() {
    TwoListScreen::UpdateButtons();
    if (m_left.Folder().SameAs(m_right.Folder())) {
        m_toRight->setEnabled(false);
        m_toLeft->setEnabled(false);
    }
    m_makeFolder->setEnabled(m_left.IsAtTop());
}

void CNoteFolderDlg::Carry(FolderPane& from, FolderPane& to) {
    const CarryHints hints = {
        .nothingSelected =
            m_state.Word("　い動するノートをえらんで\n　ください。", "　移動するノートを選んで\n　ください。"),
        .onlyFolders = m_state.Word("　フォルダはい動できません。\n　ノートをえらんでください。",
                                    "　フォルダは移動できません。\n　ノートを選んでください。"),
        .someFolders = m_state.Word("　フォルダはい動できません。\n　ノートだけをい動します。",
                                    "　フォルダは移動できません。\n　ノートだけを移動します。"),
    };
    const auto move = [this](const Path& note, const Path& target) {
        if (IsInUse(m_state, note)) {
            ShowCannotRead(note);
            return Transfer::Failed;
        }
        return MoveFileWithMessage(note, target);
    };
    CarryNotes(NotesToCarry(from, hints), to, move, kNoteFolderFull);
}

void CNoteFolderDlg::OnMakeFolder() {
    AskForName("フォルダを作ろう", {},
               "入力したフォルダの名前「%s」は\nすでに作られています。\n別の名前で新しいフォルダを作ってください。",
               MakeFolder);
}

void CNoteFolderDlg::OnRenameFolder() {
    const PaneSelection selection = m_left.Selection();
    if (selection.Count() > 1) {
        Hint("  名前を変えるフォルダは\n  1つしかえらべません。");
    } else if (!selection.folders.empty()) {
        const Path& folder = selection.folders.front();
        const auto rename = [&](const Path& renamed) {
            if (renamed == folder) {
                return Status();
            }
            return IsInUse(m_state, folder) ? Status::Error(EBUSY) : MoveFile(folder, renamed, IfExists::Fail);
        };
        AskForName("フォルダの名前を変えよう", folder.Name(),
                   "入力したフォルダの名前「%s」は\nすでに作られています。\n別の名前に変えてください。", rename);
    } else if (!selection.upRow) {
        Hint(m_state.Word("　名前を変えたいフォルダを\n　えらんでください。",
                          "　名前を変えたいフォルダを\n　選んでください。"));
    }
}

void CNoteFolderDlg::AskForName(const Sjis& caption, const Sjis& initialName, const Sjis& nameTaken,
                                const std::function<Status(const Path&)>& apply) {
    while (const std::optional<Sjis> name = CNoteFolderNameDlg(this, m_state.link, caption, initialName).Ask()) {
        if (name->Trimmed().empty()) {
            Hint("フォルダの名前を入力してください。");
            continue;
        }
        const Status status = IsFolderName(*name) ? apply(m_left.Folder() / *name) : Status::Error(EINVAL);
        if (status) {
            FillBoth();
            return;
        }
        if (status.IsExisting()) {
            Hint(Format(nameTaken, *name));
        } else {
            desktop::ShowMessage(
                this, "確認",
                status.IsNotFound() ? "パス名がみつかりませんでした。" : "フォルダが作成できませんでした。");
        }
    }
}

}  // namespace kuralim::client
