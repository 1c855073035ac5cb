#include "editor/dialogs/editor_folder_host.h"

#include "editor/messages/message_dialogs.h"
#include "formats/client_files.h"

namespace kuralim::editor {

EditorFolderHost::EditorFolderHost(const Environment& environment, const Messages& messages, HeaderStamper stampHeader)
    : m_environment(environment),
      m_messages(messages),
      m_stampHeader(std::move(stampHeader)),
      m_rememberedFolder(environment.paths.SharedFolder) {}

choosers::FolderPlaces EditorFolderHost::Places() const {
    const CEditorPaths& paths = m_environment.paths;
    return {.settings = &m_environment.desk,
            .temp = paths.TempFolder,
            .everyone = paths.SharedFolder,
            .userFolder = paths.UserFolder,
            .defaultMyFolder = ReadSessionFile(paths.SessionFile()).defaultMyFolder,
            .fallback = paths.NoteFolder};
}

std::optional<choosers::DeleteRecord> EditorFolderHost::RecordDeletion() {
    const std::optional<NoteHeader> header = m_stampHeader();
    if (!header) {
        return std::nullopt;
    }
    return choosers::DeleteRecord{header->Author(), header->Get(NoteField::UserId), header->WrittenAt()};
}

Messages EditorFolderHost::MessagesOver(QWidget* parent) const {
    Messages messages = m_messages;
    messages.SetParent(parent);
    return messages;
}

void EditorFolderHost::ShowNotice(QWidget* parent, choosers::NoticeKind kind, const Sjis& text) {
    const Messages messages = MessagesOver(parent);
    switch (kind) {
    case choosers::NoticeKind::Plain: messages.Confirm(text); break;
    case choosers::NoticeKind::Hint: CHintDlg(messages, text).Show(); break;
    case choosers::NoticeKind::CallTeacher: messages.CallTeacher(text); break;
    }
}

bool EditorFolderHost::AskYesNo(QWidget* parent, const Sjis& question) {
    return MessagesOver(parent).Ask(question);
}

bool EditorFolderHost::AskReadAgain(QWidget* parent, const Sjis& text) {
    return CReadAgainDlg(MessagesOver(parent), text).Run() == desktop::kBoxOk;
}

}  // namespace kuralim::editor
