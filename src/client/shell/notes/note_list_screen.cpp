#include "client/shell/notes/note_list_screen.h"

#include <QGuiApplication>
#include <QVBoxLayout>

#include "client/shell/handoff/hand_off.h"
#include "client/shell/helpers/note_files.h"
#include "client/shell/link/note_events.h"
#include "client/shell/notes/deleting.h"
#include "client/shell/notes/floppy_screen.h"
#include "client/shell/notes/leftover_rescue.h"
#include "client/shell/notes/note_boxes.h"
#include "client/shell/notes/note_copy_screen.h"
#include "client/shell/notes/note_folder_screen.h"
#include "desktop/application.h"
#include "desktop/window_names.h"

namespace kuralim::client {

template <class TwoLists>
void CNoteListDlg::OpenScreen() {
    RescueLeftovers(this, m_state);
    TwoLists(this, m_state).Run();
    m_notes->Relist();
    UpdateMode(m_mode);
}

CNoteListDlg::CNoteListDlg(QWidget* parent, ClientState& state)
    : Screen(parent, state, "ノート", "common/note"),
      m_notes(new NotePicker(state)),
      m_read(AddModeButton("読もう", "common/read", [this] { UpdateMode(Mode::Read); })),
      m_write(AddModeButton("書こう", "common/write", [this] { UpdateMode(Mode::Write); })),
      m_other(AddModeButton("その他", "common/settings", [this] { OnOther(); })),
      m_writeNew(AddToolButton("新しいノート", "common/add", [this] { WriteNewNote(); })),
      m_copy(AddSubModeButton("コピー", "common/copy", [this] { UpdateMode(Mode::Copy); })),
      m_throwAway(AddSubModeButton("すてよう", "common/trash", [this] { UpdateMode(Mode::ThrowAway); })),
      m_folders(AddToolButton("ノートフォルダ", "common/folder", [this] { OpenScreen<CNoteFolderDlg>(); })),
      m_floppy(AddToolButton("フロッピー", "common/disk", [this] { OpenScreen<CFloppyDlg>(); })) {
    Body().addWidget(m_notes);
    m_notes->onDecide = [this] { Decide(); };
    m_notes->onDeleteKey = [this] {
        if (m_mode == Mode::ThrowAway && m_notes->SelectedNote()) {
            Decide();
        }
    };
    m_notes->ListNotes();
    UpdateMode(Mode::Read);
}

void CNoteListDlg::UpdateMode(Mode mode) {
    m_mode = mode;
    const bool isOther = mode == Mode::Copy || mode == Mode::ThrowAway;
    m_writeNew->setVisible(mode == Mode::Write);
    for (QPushButton* button : {m_copy, m_throwAway, m_folders, m_floppy}) {
        button->setVisible(isOther);
    }
    QPushButton* modeButton = isOther ? m_other : mode == Mode::Read ? m_read : m_write;
    modeButton->setChecked(true);
    (mode == Mode::ThrowAway ? m_throwAway : m_copy)->setChecked(true);
    SetSection(ToSjis(modeButton->text()));

    switch (mode) {
    case Mode::Read:
        SetGuide("どれを読む？（ノートをえらんで「決めた」をおそう）",
                 "どれを読む？（ノートを選んで「決めた」をおそう）");
        break;
    case Mode::Write:
        SetGuide("どれに書く？（ノートをえらんで「決めた」をおそう）",
                 "どれに書く？（ノートを選んで「決めた」をおそう）");
        break;
    case Mode::Copy:
        SetGuide("どれをコピーする？（ノートをえらんで「決めた」をおそう）",
                 "どれをコピーする？（ノートを選んで「決めた」をおそう）");
        break;
    case Mode::ThrowAway:
        SetGuide("どれをすてる？（ノートをえらんで「決めた」をおそう）",
                 "どれをすてる？（ノートを選んで「決めた」をおそう）");
        break;
    }
    m_notes->setFocus();
}

void CNoteListDlg::OnOther() {
    if (QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier)) {
        OpenScreen<CNoteCopyDlg>();
    } else {
        UpdateMode(Mode::Copy);
    }
}

void CNoteListDlg::Decide() {
    m_notes->setFocus();
    const std::optional<PickedNote> note = m_notes->Choose();
    if (!note) {
        return;
    }
    switch (m_mode) {
    case Mode::Read: return ViewNote(*note);
    case Mode::Write: return WriteNote(*note);
    case Mode::Copy: return CopyToDisk(*note);
    case Mode::ThrowAway: return ThrowAway(*note);
    }
}

void CNoteListDlg::ViewNote(const PickedNote& note) {
    if (m_state.editor.OpenNote().SameAs(note.path)) {
        CMessageDlg(this, m_state.ConfirmCaption(), Format("\n『%s』\nのノートは今書いてるよ。", note.title)).Run();
        m_state.editor.Raise();
    } else if (!m_state.viewer.Raise()) {
        StartViewer(m_state, note.path);
    }
}

void CNoteListDlg::WriteNote(const PickedNote& note) {
    if (m_state.editor.Raise()) {
        return;
    }
    if (m_state.viewer.OpenNote().SameAs(note.path)) {
        CMessageDlg(this, m_state.ConfirmCaption(), Format("\n『%s』\nのノートは今読んでるよ。", note.title)).Run();
        m_state.viewer.Raise();
        return;
    }
    m_newNote = {};
    StartEditor(m_state, note.path, {"-N1"});
}

void CNoteListDlg::WriteNewNote() {
    if (!m_state.editor.Raise()) {
        m_newNote = MakeTempNoteName(m_state.currentNoteFolder, m_state.editor.OpenNote());
        StartEditor(m_state, m_newNote, {"-N0"});
    }
}

void CNoteListDlg::CopyToDisk(const PickedNote& note) {
    const Sjis caption = m_state.ConfirmCaption();
    if (!CAskDlg(this, caption, Format("『%s』\nのコピーをディスクに作ります。\nいいよね？", note.title)).Ask()) {
        return;
    }
    const desktop::WaitCursor wait;
    const Path copy = MakeTempNoteName(note.path.Parent(), m_state.editor.OpenNote());
    const Transfer result = CopyFileWithMessage(note.path, copy);
    if (result == Transfer::DiskFull) {
        CMessageDlg(this, caption, kNoteFolderFull).Run();
    } else if (result == Transfer::Done) {
        RetitleWithMessage(m_state, copy, MarkCopyTitle);
        m_notes->Relist();
        CNoticeDlg(this, caption, Format("『%s』\nをディスクにコピーしました。", note.title)).Run();
    }
}

void CNoteListDlg::ThrowAway(const PickedNote& note) {
    const Sjis caption = m_state.ConfirmCaption();
    if (!CAskDlg(this, caption, Format("『%s』\nをすてます。いいよね？", note.title)).Ask()) {
        return;
    }
    const int position = m_notes->CurrentPosition();
    const bool deleted = !IsInUse(m_state, note.path) && DeleteNote(note.path, &m_state.link);
    m_notes->Relist();
    m_notes->Select(position);
    if (deleted) {
        CNoticeDlg(this, caption, Format("『%s』\nをすてました。", note.title)).Run();
    } else {
        ShowCannotDelete(this, note.path);
    }
}

void CNoteListDlg::OnCommand(const desktop::WindowCommand& command) {
    if (command.id != desktop::kCommandNoteSaved) {
        return;
    }
    const Path note = m_state.editor.LastNote();
    ReportNoteEvent(m_state.link, note == m_newNote ? NoteEvent::Created : NoteEvent::Updated, ReadNoteFacts(note));
    m_notes->Relist();
    if (note.Parent().SameAs(m_state.currentNoteFolder)) {
        m_notes->SelectNote(note);
    }
}

void CNoteListDlg::reject() {
    if (MayLeaveScreen(*this, m_state, "\n\nノートを書いてるよ。")) {
        Screen::reject();
    }
}

}  // namespace kuralim::client
