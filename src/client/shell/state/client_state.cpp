#include "client/shell/state/client_state.h"

#include <algorithm>

#include "base/files.h"
#include "client/shell/boxes/message_boxes.h"
#include "client/shell/helpers/note_files.h"
#include "desktop/window_names.h"
#include "formats/client_files.h"

namespace kuralim::client {

ClientState::ClientState()
    : settings(DeskSettings::Read(RememberedClientSettings())),
      link(ShowNetworkError),
      sizeMode(settings.menu.sizeMode),
      viewer("KRBROWS.EXE", desktop::kViewerWindowClass),
      editor("KRWRITE.EXE", desktop::kEditorWindowClass),
      viewerFullScreen(settings.viewer.fullScreen) {}

ClientState::~ClientState() {
    for (const Path& file : m_tempFiles) {
        RemoveFile(file).Ignore();
    }
}

void ClientState::BeginSession() {
    noteRoot = UserNoteFolder(settings.config.noteDataPath, session.userId);
    currentNoteFolder = noteRoot;
    viewerFullScreen = settings.viewer.fullScreen;
    driveFolders.clear();
    boardStamps.clear();
    filesUnderNoteAuthor = false;
}

void ClientState::RememberTempFile(const Path& file) {
    if (std::ranges::none_of(m_tempFiles, [&](const Path& listed) { return listed.SameAs(file); })) {
        m_tempFiles.push_back(file);
    }
}

Sjis ClientState::NoteSubfolder() const {
    return PathBelow(noteRoot, currentNoteFolder);
}

}  // namespace kuralim::client
