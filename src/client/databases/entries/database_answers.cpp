#include <QApplication>
#include <QScopedValueRollback>

#include "client/databases/adding/add_info_screen.h"
#include "client/databases/entries/database_screen.h"
#include "client/databases/entries/entry_note.h"
#include "client/databases/entries/record_list.h"
#include "client/shell/boxes/reply_title_dialog.h"
#include "client/shell/link/note_events.h"
#include "desktop/window_names.h"

namespace kuralim::client {
namespace {

/// The viewer packs an entry's two numbers into one.
constexpr int kMinorsPerMajor = 1000;

Switches ViewerSwitches(const CurrentDatabase& database) {
    Switches switches = {"-D"};
    if (!database.editLocked) {
        switches.emplace_back("-R");
    }
    if (!database.showNames) {
        switches.emplace_back("-u");
    }
    return switches;
}

}  // namespace

bool CDatabaseDlg::OpenSelected() {
    const auto row = m_entries->Current();
    if (!row) {
        return false;
    }
    if (IsDeleted(row->record)) {
        if (QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier)) {
            m_entries->Select(m_entries->CurrentPosition() + 1);
        }
        return false;
    }
    if (!OpenInViewer(row->record)) {
        return false;
    }
    m_entries->ShowChildren();
    ShowListState();
    return true;
}

bool CDatabaseDlg::OpenInViewer(const CTagRecord& entry) {
    const auto note = NotePathOf(m_state.settings, entry);
    if (RaiseViewerOrEditor(m_state) || !note || !StartViewer(m_state, *note, ViewerSwitches(m_database.Info()))) {
        return false;
    }
    m_viewed = {NumberOf(entry).major, ReadNoteTitle(m_state.settings, entry)};
    m_database.ReportView(NumberOf(entry));
    return true;
}

/// With Ctrl held the viewer fills the screen, as the map does.
bool CDatabaseDlg::OpenFromMap(const CTagRecord& entry) {
    const bool fillsScreen =
        m_state.viewerFullScreen || QApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    const QScopedValueRollback forThisEntry(m_state.viewerFullScreen, fillsScreen);
    return OpenInViewer(entry);
}

void CDatabaseDlg::OnCommand(const desktop::WindowCommand& command) {
    switch (command.id) {
    case desktop::kCommandReply: StartAnswer(); break;
    case desktop::kCommandNoteSaved:
        ReportNoteEvent(m_state.link, NoteEvent::Created, ReadNoteFacts(m_state.editor.LastNote()));
        break;
    case desktop::kCommandReplyFinished: FileAnswer(); break;
    case desktop::kCommandViewerClosed: RaiseEditorOrScreen(*this, m_state); break;
    case desktop::kCommandViewerJumped:
        FollowJump({command.value / kMinorsPerMajor, command.value % kMinorsPerMajor});
        break;
    default: break;
    }
    ShowListState();
}

void CDatabaseDlg::StartAnswer() {
    if (!m_viewed) {
        return;
    }
    desktop::BringToFront(*this);
    const Viewed answered = *m_viewed;
    const auto choice = CReplyTitleDlg(this, m_state, answered.title).Ask();
    if (choice && StartReplyEditor(m_state, ReplyKind::Database, *choice)) {
        m_answeredParent = answered.parent;
    }
}

void CDatabaseDlg::FileAnswer() {
    const int parent = m_answeredParent;
    if (parent == 0) {
        return;
    }
    desktop::BringToFront(*this);
    CAddInfoDlg screen(this, m_state, m_database);
    screen.HandOver(m_state.editor.LastNote(), parent);
    if (screen.exec() != Accepted) {
        return;
    }
    if (IsOnMap()) {
        m_map->ShowAll();
        return;
    }
    m_database.UpdateTotals();
    m_entries->Reveal(parent);
    if (m_entries->IsInShownFamily()) {
        m_entries->ToggleChildren();
    }
}

void CDatabaseDlg::FollowJump(EntryNumber target) {
    const auto entry = m_database.FetchEntry(target);
    if (!entry) {
        return;
    }
    m_viewed = {target.major, ReadNoteTitle(m_state.settings, *entry)};
    if (!IsOnMap()) {
        m_entries->Reveal(target.major);
    }
    m_database.ReportView(target);
}

}  // namespace kuralim::client
