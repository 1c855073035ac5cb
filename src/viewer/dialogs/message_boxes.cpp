#include "viewer/dialogs/message_boxes.h"

#include "base/format.h"
#include "pictures/qt_text.h"

namespace kuralim::viewer {
namespace {

struct ErrorTexts {
    /// Set when a pupil can understand the error; the other two are empty then.
    QString plain{};
    QString forTeacher{};
    QString forAdministrator{};
};

ErrorTexts TextsOf(LoadError error) {
    const QString closeOtherPrograms =
        "画面下のタスクバーに別のプログラムのボタンが表示されている場合はそれを選び、"
        "そのプログラムを終了させて下さい。\nそうすれば表示できるようになります。";
    switch (error) {
    case LoadError::NoMemory:
        return {.forAdministrator = "メモリが足りないため、ノートを開けませんでした。\n" + closeOtherPrograms};
    case LoadError::NoMemoryForTemporaryFile:
        return {.forTeacher = "メモリが足りないため、テンプファイルを作成できませんでした。\n" + closeOtherPrograms};
    case LoadError::NoRoomForTemporaryFile:
        return {.forTeacher =
                    "一時ファイルを作成できませんでした。\nこの問題は管理者でないと解決できません。\n"
                    "次の文章をメモにとり管理者に見せて下さい",
                .forAdministrator =
                    "一時保存領域が不足しているため、テンプファイルを作成できませんでした。\n"
                    "不要なファイルを削除してハードディスクの空き容量を増やしてください。"};
    case LoadError::PictureUnknown:
        return {"ノートの中にクラリムでは読み込めないフォーマットの絵があったので、絵を開くことができませんでした。"};
    case LoadError::PictureDamaged: return {"ノートデータの中にある絵を開くことができませんでした。"};
    case LoadError::EndedEarly:
        return {"終わりまでノートを読み込めませんでした。\nノートデータがこわれている可能性があります。"};
    case LoadError::ReadFailed: return {"ノートデータからデータの読み取りに失敗しました。"};
    default: return {"エラーが発生したのでノートデータを開くことができませんでした。"};
    }
}

}  // namespace

CKidMessageDlg::CKidMessageDlg(QWidget* parent, const CMessageCatalog& messages, const QString& text)
    : MascotBox(parent, messages.BoxCaption(), text) {
    AddButton("はい", desktop::kBoxOk);
}

CKidMessageDlg::CKidMessageDlg(QWidget* parent, const CMessageCatalog& messages, Message message)
    : CKidMessageDlg(parent, messages, messages.GetText(message)) {}

CKidCallTeacherDlg::CKidCallTeacherDlg(QWidget* parent, const CMessageCatalog& messages, const QString& forTeacher,
                                       const QString& forAdministrator)
    : MascotBox(parent, messages.BoxCaption(), forTeacher) {
    SetPicture("mascot/worried");
    SetHeading("コンピュータから先生へ：");
    SetDetail("コンピュータから管理者へ：", forAdministrator);
    AddButton("はい", desktop::kBoxOk);
}

CKidCallTeacherMemDlg::CKidCallTeacherMemDlg(QWidget* parent, const CMessageCatalog& messages, const QString& forPupil,
                                             const QString& forTeacher, const QString& forAdministrator)
    : CKidCallTeacherDlg(parent, messages, "コンピュータから先生へ：\n" + forTeacher, forAdministrator) {
    SetHeading(forPupil);
    SetEscapeResult(std::nullopt);
}

CKidYesNoDlg::CKidYesNoDlg(QWidget* parent, const CMessageCatalog& messages, const QString& text, const QString& first,
                           const QString& second, Default defaultButton)
    : MascotBox(parent, messages.BoxCaption(), text) {
    SetPicture("mascot/ask");
    QPushButton* yes = AddButton(first, desktop::kBoxOk);
    QPushButton* no = AddButton(second, desktop::kBoxCancel);
    SetDefaultButton(defaultButton == Default::First ? yes : no);
}

CKidReadAgainDlg::CKidReadAgainDlg(QWidget* parent, const CMessageCatalog& messages, const QString& text)
    : CKidYesNoDlg(parent, messages, text, "もう一度読む", "やめる", Default::First) {}

CKidSaveFileDlg::CKidSaveFileDlg(QWidget* parent, const CMessageCatalog& messages)
    : CKidYesNoDlg(parent, messages,
                   "別のプログラムで表示するため、このファイルを「自分のフォルダ」\n"
                   "に保存しておくことができます。\n保存しますか？",
                   "保存する", "やめる", Default::Second) {
    SetHeading("ボタンを選びましたが、現在の設定では表示できません。");
}

void ReportOpenError(QWidget* parent, const CMessageCatalog& messages, CNoteFile::OpenResult result, const Path& note) {
    if (result == CNoteFile::OpenResult::NetworkTrouble) {
        CKidMessageDlg(parent, messages, Message::NetworkTrouble).Run();
        return;
    }
    const Sjis text =
        result == CNoteFile::OpenResult::CannotOpen
            ? Format("%s\nノートを開くことができません\nノートサーバの設定を確認してください。", note)
            : Format("%s\n選んだノートがこわれているかノートでは無いようです。\nノートファイルを確認してください。",
                     note);
    CKidCallTeacherDlg(parent, messages, ToQt(text)).Run();
}

void ShowLoadError(QWidget* parent, const CMessageCatalog& messages, LoadError error) {
    const ErrorTexts texts = TextsOf(error);
    if (texts.plain.isEmpty()) {
        CKidCallTeacherDlg(parent, messages, texts.forTeacher, texts.forAdministrator).Run();
    } else {
        CKidMessageDlg(parent, messages, texts.plain).Run();
    }
}

bool AskToReadAgain(QWidget* parent, const CMessageCatalog& messages, LoadError error) {
    const ErrorTexts texts = TextsOf(error);
    const QString text = texts.plain + (texts.forAdministrator.isEmpty() ? texts.forTeacher : texts.forAdministrator);
    return CKidReadAgainDlg(parent, messages, text + "\n\n\nもう一度読んでみますか？").Run() == desktop::kBoxOk;
}

}  // namespace kuralim::viewer
