#pragma once

#include <functional>

#include "choosers/folder_host.h"
#include "editor/messages/messages.h"
#include "editor/start/environment.h"

namespace kuralim::editor {

/// The editor as the host of the choosers and folder dialogs. One lives for the whole run: it remembers the folder.
class EditorFolderHost : public choosers::FolderHost {
public:
    /// Stamps the open note's header with the time and gives it; none while no note is open.
    using HeaderStamper = std::function<std::optional<NoteHeader>()>;

    EditorFolderHost(const Environment& environment, const Messages& messages, HeaderStamper stampHeader);

    choosers::FolderPlaces Places() const override;
    choosers::FolderOptions Options() const override { return choosers::kEditorFolderOptions; }
    const Wording& Words() const override { return m_messages.Words(); }
    Path& RememberedFolder() override { return m_rememberedFolder; }
    bool ListsPng() const override { return m_environment.desk.AtStart().editer.pngSelect; }
    std::optional<choosers::DeleteRecord> RecordDeletion() override;

    void ShowNotice(QWidget* parent, choosers::NoticeKind kind, const Sjis& text) override;
    bool AskYesNo(QWidget* parent, const Sjis& question) override;
    bool AskReadAgain(QWidget* parent, const Sjis& text) override;

private:
    Messages MessagesOver(QWidget* parent) const;

    const Environment& m_environment;
    const Messages& m_messages;
    HeaderStamper m_stampHeader;
    Path m_rememberedFolder;
};

}  // namespace kuralim::editor
