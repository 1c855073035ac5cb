#include "client/drawing/folders.h"

#include "base/files.h"
#include "base/places.h"
#include "choosers/folder_files.h"
#include "choosers/put_dialogs.h"
#include "client/shell/boxes/message_boxes.h"
#include "client/shell/state/client_state.h"
#include "desktop/application.h"
#include "desktop/hints.h"

namespace kuralim::client {
namespace {

using choosers::NoticeKind;

Sjis CopyFailure(Status error, const Path& source, const Path& target) {
    if (error.Code() == ENOMEM) {
        return "メモリが足りなかったので、コピーできません。\nファイルを確認してください。";
    }
    if (error.IsNotFound() && !source.empty() && !IsFile(source)) {
        return Format("%s\nを読むことができなかったので、コピーできません。\nファイルを確認してください。", source);
    }
    return Format("%s\nを書くことができなかったので、コピーできません。\nファイルを確認してください。", target);
}

Result<Path> MakeFolderPicture(const paint::KeyedPicture& picture, const DeskSettings& settings) {
    const desktop::WaitCursor wait;
    return paint::SavePictureAs(picture, TempFolder(), settings, paint::PaintOptions::ForClient());
}

}  // namespace

ClientFolders::ClientFolders(ClientState& state, ClientWording::Use use)
    : m_state(state), m_words(state.settings.system.school, use) {}

choosers::FolderPlaces ClientFolders::Places() const {
    const Path& noteData = m_state.settings.config.noteDataPath;
    const Sjis& userId = m_state.session.userId;
    return {.settings = &m_state.desk,
            .temp = TempFolder(),
            .everyone = m_state.desk.Now().editer.objectLibPath,
            .userFolder = userId.empty() ? noteData : UserFolder(noteData, userId),
            .defaultMyFolder = ReadSessionFile().defaultMyFolder,
            .fallback = ProgramFolder()};
}

Path& ClientFolders::RememberedFolder() {
    return m_state.pictureChooserFolder;
}

bool ClientFolders::ListsPng() const {
    return m_state.desk.Now().editer.pngSelect;
}

void ClientFolders::ShowNotice(QWidget* parent, NoticeKind kind, const Sjis& text) {
    CMessageDlg box(parent, m_words.Caption(), text);
    if (box.Run() == desktop::kBoxOk && kind == NoticeKind::Hint && box.CtrlHeld()) {
        desktop::ShowAdminDetail(parent, desktop::LastFileError(Profile(TempFolder() / "SRT1000.TMP")));
    }
}

bool ClientFolders::AskYesNo(QWidget* parent, const Sjis& question) {
    return CAskDlg(parent, m_words.Caption(), question).Ask();
}

bool ClientFolders::AskReadAgain(QWidget* parent, const Sjis& text) {
    return CReadAgainDlg(parent, m_words.Caption(), text).Ask();
}

void ClientFolders::PutPicture(QWidget* parent, choosers::FolderKind target, const paint::KeyedPicture& picture) {
    const Result<Path> file = MakeFolderPicture(picture, m_state.desk.Now());
    if (!file) {
        ShowNotice(parent, NoticeKind::Plain, CopyFailure(file.Error(), {}, TempFolder()));
        return;
    }
    if (choosers::PrepareTargetFolder(*this, parent, target)) {
        if (const std::optional<Path> pattern = choosers::AskTargetPattern(*this, parent, target, file->Extension())) {
            CopyToFolder(parent, *file, *pattern);
        }
    }
    RemoveFile(*file).Ignore();
}

void ClientFolders::CopyToFolder(QWidget* parent, const Path& file, const Path& pattern) {
    const choosers::NewFile copy =
        choosers::CreateUnderFreeName(pattern, [&](const Path& name) { return CopyFile(file, name, IfExists::Fail); });
    if (copy.path.empty()) {
        Tell(parent, MessageId::NoFreeName);
    } else if (!copy.status) {
        ShowNotice(parent, NoticeKind::Plain, CopyFailure(copy.status, file, copy.path));
    } else if (!copy.path.Name().EqualsNoCase(pattern.Name().Replaced(choosers::kSuffixPlaceholder, {}))) {
        ShowNotice(parent, NoticeKind::Plain,
                   Format("すでに同じ名前のファイルがあるので\n「%s」\nという名前で入れました。", copy.path));
    }
}

}  // namespace kuralim::client
