#include "client/shell/handoff/hand_off.h"

#include "client/shell/boxes/message_boxes.h"
#include "client/shell/helpers/note_files.h"
#include "client/shell/state/client_state.h"
#include "desktop/input_method.h"
#include "desktop/window_link.h"

namespace kuralim::client {
namespace {

const char* SwitchOf(ReplyKind kind) {
    switch (kind) {
    case ReplyKind::Board: return "-B";
    case ReplyKind::Mail: return "-M";
    case ReplyKind::Database: return "-D";
    }
    return "";
}

}  // namespace

bool StartViewer(ClientState& state, const Path& note, Switches switches) {
    switches.insert(switches.begin(), state.viewerFullScreen ? "-Z1" : "-Z0");
    switches.push_back(note.Native());
    return state.viewer.Start(note, switches);
}

bool StartEditor(ClientState& state, const Path& note, Switches switches, const Sjis& title) {
    if (desktop::IsImeOpen()) {
        switches.insert(switches.begin(), "-J");
    }
    switches.push_back(note.Native());
    if (!title.empty()) {
        switches.push_back(title.Utf8());
    }
    return state.editor.Start(note, switches);
}

bool StartReplyEditor(ClientState& state, ReplyKind kind, const ReplyChoice& choice) {
    if (state.editor.Raise()) {
        return false;
    }
    Switches switches;
    if (choice.titleChanged) {
        switches.emplace_back("-W");
    }
    switches.insert(switches.end(), {"-N0", SwitchOf(kind)});
    if (choice.start != ReplyStart::Empty) {
        switches.emplace_back(choice.start == ReplyStart::QuotedText ? "-C" : "-O");
    }
    const Path note = MakeTempNoteName(state.currentNoteFolder, state.editor.OpenNote());
    return StartEditor(state, note, switches, choice.title);
}

bool IsInUse(ClientState& state, const Path& noteOrFolder) {
    return state.editor.OpenNote().IsWithin(noteOrFolder) || state.viewer.OpenNote().IsWithin(noteOrFolder);
}

bool RaiseViewerOrEditor(ClientState& state) {
    return state.viewer.Raise() || state.editor.Raise();
}

void RaiseEditorOrScreen(QWidget& screen, ClientState& state) {
    if (!state.editor.Raise()) {
        desktop::BringToFront(screen);
    }
}

bool MayLeaveScreen(QWidget& screen, ClientState& state, const Sjis& stillWriting) {
    state.viewer.RequestClose();
    if (!state.editor.IsRunning()) {
        return true;
    }
    CMessageDlg(&screen, state.ConfirmCaption(), stillWriting).Run();
    state.editor.Raise();
    return false;
}

}  // namespace kuralim::client
