#include "viewer/media/object_launcher.h"

#include "base/files.h"
#include "base/format.h"
#include "pictures/qt_text.h"
#include "viewer/dialogs/message_boxes.h"

namespace kuralim::viewer {
namespace {

constexpr char kCouldNotShow[] = "ボタンを選びましたが、表示できませんでした。";
constexpr char kAskAdministrator[] =
    "この問題は管理者でないと解決できません。\n次の文章をメモにとり管理者に見せて下さい";

}  // namespace

CObjectLauncher::CObjectLauncher(QWidget& view, const CKrbrowsDoc& document, CMediaTempFiles& tempFiles)
    : m_view(view), m_document(document), m_tempFiles(tempFiles), m_policy(document.settings.desk) {}

CObjectLauncher::Outcome CObjectLauncher::Open(const NoteObject& object, int pageIndex, int objectNumber) {
    const Attachment attachment{object, object.Extension(), pageIndex, objectNumber};
    const Sjis& extension = attachment.extension;
    if (extension.empty()) {
        ShowRefusal(Refusal::NotAllowed, "???");
        return {};
    }
    if (extension == "WAV" || extension == "AVI") {
        return ExtractForPlaying(attachment, extension == "WAV" ? Outcome::Play::Sound : Outcome::Play::Video);
    }
    if (const Sjis program = m_policy.ProgramFor(extension); !program.empty()) {
        StartProgram(attachment, program);
    } else if (extension == "MID" || IsVideoType(extension)) {
        return ExtractForPlaying(attachment, extension == "MID" ? Outcome::Play::Sound : Outcome::Play::Video);
    } else if (!Exists(ClientSettingsFile().FilePath()) || m_policy.Allows(extension)) {
        OpenOnDesktop(attachment);
    } else {
        NotOpened(attachment, Refusal::NotAllowed);
    }
    return {};
}

CObjectLauncher::Outcome CObjectLauncher::ExtractForPlaying(const Attachment& attachment, Outcome::Play play) {
    const auto extracted = m_tempFiles.ExtractObject(attachment.object, attachment.pageIndex, attachment.objectNumber);
    if (extracted.error != LoadError::None) {
        ShowCopyError(extracted.error, attachment.extension);
        return {};
    }
    return {play, extracted.path};
}

Path CObjectLauncher::ExtractForProgram(const Attachment& attachment) {
    const auto extracted =
        m_tempFiles.ExtractFreshObject(attachment.object, attachment.pageIndex, attachment.objectNumber);
    if (extracted.error != LoadError::None) {
        ShowCopyError(extracted.error, attachment.extension);
    }
    return extracted.path;
}

void CObjectLauncher::StartProgram(const Attachment& attachment, const Sjis& program) {
    const Path file = ExtractForProgram(attachment);
    if (!file.empty() && !desktop::StartConfiguredProgram(program, file)) {
        ShowRefusal(Refusal::NoProgram, attachment.extension);
    }
}

void CObjectLauncher::OpenOnDesktop(const Attachment& attachment) {
    const Path file = ExtractForProgram(attachment);
    if (file.empty()) {
        return;
    }
    const desktop::OpenResult result =
        desktop::OpenDocument(file, &m_view, [this, attachment] { NotOpened(attachment, Refusal::NoProgram); });
    if (result != desktop::OpenResult::Started) {
        RemoveFile(file).Ignore();
        NotOpened(attachment, result == desktop::OpenResult::Refused ? Refusal::NotAllowed : Refusal::NoProgram);
    }
}

void CObjectLauncher::NotOpened(const Attachment& attachment, Refusal refusal) {
    if (!m_policy.OffersSaving()) {
        ShowRefusal(refusal, attachment.extension);
    } else if (CKidSaveFileDlg(&m_view, m_document.messages).Run() == desktop::kBoxOk) {
        Save(attachment);
    }
}

void CObjectLauncher::Save(const Attachment& attachment) {
    const Path folder = SaveToMyFolder();
    if (folder.empty()) {
        return;
    }
    const Path target =
        folder / CMediaTempFiles::NameOfObject(attachment.object, attachment.pageIndex, attachment.objectNumber);
    if (Exists(target)) {
        CKidYesNoDlg question(&m_view, m_document.messages,
                              ToQt(Format("「%s」は、\nすでにあります上書きしますか？", target)), "はい", "いいえ",
                              CKidYesNoDlg::Default::Second);
        if (question.Run() != desktop::kBoxOk) {
            return;
        }
    }
    FileReplacement copy(target);
    if (attachment.object.file.WriteTo(copy) && copy.Commit()) {
        ShowMessage(Format("「%s」というファイルを保存しました。", target));
    } else {
        ShowMessage(Format("「%s」というファイルを保存できませんでした。", target));
    }
}

Path CObjectLauncher::SaveToMyFolder() {
    const ViewerSettings& settings = m_document.settings;
    if (settings.noteDataPath.empty()) {
        ShowMessage("KRDESKCL.INIにNoteDataPathが設定\nされていませんのでこの操作はできません。");
        return {};
    }
    if (settings.userId.empty()) {
        ShowMessage(Format("UserIDがありませんのでこの操作はできません。\n(%s)", SessionFilePath()));
        return {};
    }
    Path folder = UserFolder(settings.noteDataPath, settings.userId) / "MYFOLDER";
    if (!IsFolder(folder) && !MakeFolder(folder)) {
        ShowMessage(Format("自分のフォルダが作れません。\n(%s)", folder));
        return {};
    }
    return folder;
}

void CObjectLauncher::ShowRefusal(Refusal refusal, const Sjis& extension) {
    if (refusal == Refusal::NoProgram) {
        CallTeacher(
            kCouldNotShow, kAskAdministrator,
            Format("拡張子.%sのファイルを表示できませんでした\nこのファイルを表示できるプログラムをインストールするか、"
                   "インストールされている場合はファイルとの関連付けを行えば表示できるようになります。",
                   extension));
        return;
    }
    CallTeacher("ボタンを選びましたが、表示しませんでした。",
                "このファイルを表示する設定になっていないからです。\n"
                "設定を変更したい時は、次の文章をメモにとり管理者に見せて下さい",
                Format("拡張子.%sのファイルを表示しませんでした。\nこのファイルを表示するには、次の操作が必要です。\n"
                       "krdeskcl.iniを開き、[Viewer]セクションのExecuteListに%sを追加します。",
                       extension, extension));
}

void CObjectLauncher::ShowCopyError(LoadError error, const Sjis& extension) {
    if (error == LoadError::NoRoomForTemporaryFile) {
        CallTeacher(kCouldNotShow, kAskAdministrator,
                    Format("拡張子.%sのファイルを表示できませんでした\n"
                           "外部オブジェクトプレーヤーが使用する一時保存領域が不足しています\n"
                           "不要なファイルを削除してハードディスクの空き容量を増やしてください。",
                           extension));
    } else if (error == LoadError::NoMemoryForTemporaryFile) {
        CallTeacher("ボタンを選びましたが、メモリが足りないため、表示できませんでした。",
                    "画面下のタスクバーに別のプログラムのボタンが表示されている場合はそれを選び、"
                    "そのプログラムを終了させて下さい。\nそうすれば表示できるようになります。",
                    {});
    } else {
        ShowMessage("ファイルからデータの読み取りに失敗しました。");
    }
}

void CObjectLauncher::ShowMessage(const Sjis& text) {
    CKidMessageDlg(&m_view, m_document.messages, ToQt(text)).Run();
}

void CObjectLauncher::CallTeacher(const QString& forPupil, const QString& forTeacher, const Sjis& forAdministrator) {
    CKidCallTeacherMemDlg(&m_view, m_document.messages, forPupil, forTeacher, ToQt(forAdministrator)).Run();
}

}  // namespace kuralim::viewer
