#pragma once

#include "choosers/folder_host.h"
#include "client/drawing/client_wording.h"
#include "paint/folder_picture.h"

namespace kuralim::client {

struct ClientState;

/// The client's side of the picture chooser and the folder dialogs. The settings are read anew at every use.
class ClientFolders : public choosers::FolderHost {
public:
    ClientFolders(ClientState& state, ClientWording::Use use);

    choosers::FolderPlaces Places() const override;
    choosers::FolderOptions Options() const override { return choosers::kClientFolderOptions; }
    const Wording& Words() const override { return m_words; }
    Path& RememberedFolder() override;
    bool ListsPng() const override;
    std::optional<choosers::DeleteRecord> RecordDeletion() override { return std::nullopt; }

    void ShowNotice(QWidget* parent, choosers::NoticeKind kind, const Sjis& text) override;
    bool AskYesNo(QWidget* parent, const Sjis& question) override;
    bool AskReadAgain(QWidget* parent, const Sjis& text) override;

    /// Asks for a name and a sub-folder, and puts the picture there without replacing a file.
    void PutPicture(QWidget* parent, choosers::FolderKind target, const paint::KeyedPicture& picture);

private:
    void CopyToFolder(QWidget* parent, const Path& file, const Path& pattern);

    ClientState& m_state;
    ClientWording m_words;
};

}  // namespace kuralim::client
