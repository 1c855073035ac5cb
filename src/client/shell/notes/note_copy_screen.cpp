#include "client/shell/notes/note_copy_screen.h"

#include "client/shell/handoff/hand_off.h"
#include "client/shell/notes/drive_select_dialog.h"
#include "client/shell/notes/note_boxes.h"
#include "desktop/drives.h"

namespace kuralim::client {
namespace {

constexpr int kNarrowestScreenWithAuthors = 1280;

Sjis CaptionFor(const Session& session) {
    return session.isTeacher ? Sjis("ノートのコピー、消そう、名前を変えずに書こう") : "ノートのコピー、消そう";
}

}  // namespace

CNoteCopyDlg::CNoteCopyDlg(QWidget* parent, ClientState& state)
    : TwoListScreen(parent, state, CaptionFor(state.session), "common/copy") {
    SetCarryButtons(">>コピー>>", "<<コピー<<");
    m_right.AddAbove(
        NewSmallButton(CDriveSelectDlg::Caption(state), "common/computer", [this] { ChooseRightFolder(); }));
    for (FolderPane* pane : {&m_left, &m_right}) {
        AddRowCommand(*pane, "コピー", "common/copy", [this, pane] { Duplicate(*pane); });
        AddRowCommand(*pane, "消そう", "common/trash", [this, pane] { OnDelete(*pane); });
        if (state.session.isTeacher) {
            AddRowCommand(
                *pane, "名前を変えずに書こう", "common/write", [this, pane] { OnEditInPlace(*pane); }, true);
        }
    }
}

FolderPane::Look CNoteCopyDlg::LookOf(const FolderPane& pane, int screenWidth) const {
    using Details = FolderPane::Details;
    return {.details = screenWidth >= kNarrowestScreenWithAuthors ? Details::PagesAndAuthor : Details::None,
            .showsWholePath = &pane == &m_right};
}

void CNoteCopyDlg::ChooseRightFolder() {
    if (const std::optional<Path> folder = CDriveSelectDlg(this, m_state).Ask(); folder && !folder->empty()) {
        m_right.SetTop(desktop::DriveRoot(folder->Drive()));
        Fill(m_right, *folder);
    }
}

Sjis CNoteCopyDlg::DiskFullText(const FolderPane& target) const {
    if (&target == &m_left) {
        return kNoteFolderFull;
    }
    return "\n　　　コピー先のディスク容量が足りません。\n　　　いらないノートを消すか、別のディスクを\n"
           "　　　使うようにしてください。";
}

void CNoteCopyDlg::Carry(FolderPane& from, FolderPane& to) {
    CarryNotes(NotesToCarry(from, CopyHints()), to, CopyFileWithMessage, DiskFullText(to));
}

void CNoteCopyDlg::Duplicate(FolderPane& pane) {
    const PaneSelection selection = pane.Selection();
    if (selection.Count() == 0) {
        Hint(CopyHints().nothingSelected);
    } else if (&pane == &m_left && selection.notes.size() < selection.Count()) {
        Tell(selection.notes.empty() ? CopyHints().onlyFolders : CopyHints().someFolders);
    }
    CarryNotes(selection.notes, pane, CopyFileWithMessage, DiskFullText(pane), MarkCopyTitle);
}

void CNoteCopyDlg::OnEditInPlace(const FolderPane& pane) {
    const bool isLeft = &pane == &m_left;
    const std::vector<Path> notes = pane.Selection().notes;
    if (m_state.viewer.IsRunning()) {
        desktop::ShowMessage(this, "確認", "今ノートを読んでいます");
        m_state.viewer.Raise();
    } else if (notes.empty()) {
        Hint(m_state.Word("名前を変えずに書こうとするノートを\nえらんでください。",
                          "名前を変えずに書こうとするノートを\n選んでください。"));
    } else if (notes.size() > 1) {
        const Sjis onlyOne = isLeft ? m_state.Word("ノートは１つしかえらべません。", "ノートは１つしか選べません。")
                                    : "ノートは１つしか選択できません。";
        desktop::ShowMessage(this, "ヒント", ToQt(onlyOne));
    } else if (!m_state.editor.Raise()) {
        StartEditor(m_state, notes.front(), isLeft ? Switches{"-N1", "-U"} : Switches{"-U"});
    }
}

}  // namespace kuralim::client
