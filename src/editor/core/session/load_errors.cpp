#include "editor/core/session/load_errors.h"

#include "editor/messages/message_dialogs.h"

namespace kuralim::editor {
namespace {

Sjis DamageText(LoadError damage) {
    return damage == LoadError::Truncated
               ? Sjis("終わりまでノートを読み込めませんでした。\nノートデータがこわれている可能性があります。")
               : Sjis("タグ情報をきちんと読み込めませんでした。\nノートデータがこわれている可能性があります。");
}

}  // namespace

void ShowLoadError(const Messages& messages, const LoadResult& result) {
    switch (result.error) {
    case LoadError::None: break;
    case LoadError::ReadOnly:
        messages.CallTeacher(
            "書こうとしたノートは読み出し専用になっているか、または他の人が書いている途中なので、"
            "書くことはできませんでした。");
        break;
    case LoadError::CannotOpen:
        messages.Confirm("ノートデータを開くことができませんでした。\nノートデータがこわれている可能性があります。");
        break;
    case LoadError::NotANote: messages.Confirm("ノートデータからデータの読み取りに失敗しました。"); break;
    case LoadError::Truncated:
    case LoadError::BadLength: messages.Confirm(DamageText(result.error)); break;
    case LoadError::TooManyPages:
        messages.Confirm(
            "このノートには９９ページより多くのページが書かれています。\nですので読みこむことができません。");
        break;
    case LoadError::TooManyWhenAdded: messages.Confirm(MessageId::TooManyPages); break;
    case LoadError::TempFile:
        messages.CallTeacher(
            "一時ファイルを作成できませんでした。\nこの問題は管理者でないと解決できません。\n"
            "次の文章をメモにとり管理者に見せて下さい",
            "一時保存領域が不足しているため、テンプファイルを作成できませんでした。\n"
            "不要なファイルを削除してハードディスクの空き容量を増やしてください。");
        break;
    case LoadError::NoMemory:
        messages.CallTeacher(
            "メモリが足りないため、ノートを表示することができませんでした。\n"
            "画面下のタスクバーに別のプログラムのボタンが表示されている場合はそれを選び、"
            "そのプログラムを終了させて下さい。\nそうすれば表示できるようになります。");
        break;
    case LoadError::PagesMissing:
        CHintDlg(messages, messages.Text(MessageId::PagesMissing, result.lastPage, result.front.header.PageCount()))
            .Show();
        break;
    }
}

bool AskToKeepWholePages(const Messages& messages, LoadError damage) {
    return messages.Ask(DamageText(damage) + "\n\nこわれていないところまで読み込んで\n「書こう」を続けますか？");
}

}  // namespace kuralim::editor
