#include "client/shell/state/client_state.h"

#include "base/files.h"
#include "client/shell/boxes/message_boxes.h"
#include "client/shell/helpers/note_files.h"
#include "desktop/window_names.h"

namespace kuralim::client {

ClientState::ClientState()
    : settings(LoadSettings()),
      link(ShowNetworkError),
      sizeMode(settings.sizeMode),
      viewer("KRBROWS.EXE", desktop::kViewerWindowClass),
      editor("KRWRITE.EXE", desktop::kEditorWindowClass),
      viewerFullScreen(settings.viewerFullScreen) {}

ClientState::~ClientState() {
    for (const Path& file : m_tempFiles) {
        RemoveFile(file).Ignore();
    }
}

void ClientState::BeginSession() {
    noteRoot = UserNoteFolder(settings.noteDataPath, session.userId);
    currentNoteFolder = noteRoot;
    viewerFullScreen = settings.viewerFullScreen;
    driveFolders.clear();
    boardStamps.clear();
    filesUnderNoteAuthor = false;
}

Sjis ClientState::NoteSubfolder() const {
    return PathBelow(noteRoot, currentNoteFolder);
}

}  // namespace kuralim::client
