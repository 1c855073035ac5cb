#include "client/shell/login/login_boxes.h"

namespace kuralim::client {
namespace {

constexpr QSize kDiskPictureSize{216, 180};

QString TextOf(NoteDiskProblem problem) {
    switch (problem) {
    case NoteDiskProblem::Missing: return "\nノートディスクをコンピュータに入れてね。";
    case NoteDiskProblem::SomeoneElses: return "\n他の人のノートディスクが入っています。\n自分のディスクを入れよう。";
    case NoteDiskProblem::NotANoteDisk:
        return "コンピュータに、今、入っているフロッピーディスクは\nクラリムで使えるノートディスクではありません。\n\n"
               "あなたのノートディスクを入れて下さい。";
    }
    return {};
}

Sjis WriteProtectText(const ClientState& state) {
    return state.Word(
        "ノートディスクが、情報を書けない\n状態になっています。\n図のように、書きこみ禁止のあなを\n"
        "ふさぐと、情報を書けるようになり\nます。",
        "ノートディスクが、情報を書けない\n状態になっています。\n図のように、書きこみ禁止の穴を\n"
        "ふさぐと、情報を書けるようになり\nます。");
}

}  // namespace

CNoteDiskDlg::CNoteDiskDlg(QWidget* parent, NoteDiskProblem problem) : MascotBox(parent, "ヒント", TextOf(problem)) {
    SetPicture("common/disk");
    AddButton(problem == NoteDiskProblem::Missing ? "入れた" : "はい", desktop::kBoxOk);
}

CWriteProtectHintDlg::CWriteProtectHintDlg(QWidget* parent, const ClientState& state)
    : CAskDlg(parent, "ヒント", WriteProtectText(state), state.Word("あなをふさぎました", "穴をふさぎました")) {
    SetPicture("client/write_protect", kDiskPictureSize);
}

void ShowNameInUse(QWidget* parent, const ClientState& state) {
    const Sjis text = state.Word(
        "　　今、だれかが、あなたの名前をかりて\n　　他のコンピュータを使っています。\n"
        "　　よくないことです。\n　　やめてもらって下さい。",
        "　　今、だれかが、あなたの名前を借りて\n　　他のコンピュータを使っています。\n"
        "　　良くないことです。\n　　やめてもらって下さい。");
    CHintDlg(parent, "ヒント", text).Run();
}

void ShowLoginUnavailable(QWidget* parent, const ClientState& state) {
    const Sjis text = state.Word("\n今は、ログインできません。\nこのことを先生にしらせて下さい。",
                                 "\n今は、ログインできません。\nこのことを先生に知らせて下さい。");
    CMessageDlg(parent, "ヒント", text).Run();
}

void ShowPasswordUnset(QWidget* parent, const ClientState& state) {
    CMessageDlg(parent, "ヒント", PasswordUnsetText(state)).Run();
}

void ShowProofsBusy(QWidget* parent, const ClientState& state) {
    const Sjis text = state.Word(
        "\n今は、このコンピュータからはログインできません。\nだれかが、パスワードを何回もためしています。\n"
        "しばらくまってから、もう一度入れてください。\nこのことを先生にしらせて下さい。",
        "\n今は、このコンピュータからはログインできません。\nだれかが、パスワードを何回も試しています。\n"
        "しばらく待ってから、もう一度入れてください。\nこのことを先生に知らせて下さい。");
    CMessageDlg(parent, "ヒント", text).Run();
}

Sjis PasswordUnsetText(const ClientState& state) {
    return state.Word(
        "\n先生のパスワードが、まだきめられていません。\nサーバのコンピュータの「名簿管理」で、\n"
        "先にパスワードをきめて下さい。",
        "\n先生のパスワードが、まだ決められていません。\nサーバのコンピュータの「名簿管理」で、\n"
        "先にパスワードを決めて下さい。");
}

}  // namespace kuralim::client
