#include "client/shell/boxes/message_boxes.h"

#include <QRegularExpression>

#include "base/format.h"
#include "client/shell/link/server_link.h"
#include "desktop/window_link.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

/// Drops the empty lines around a text and the indentation that its first line shares with the others.
QString Unpadded(const Sjis& text) {
    static const QRegularExpression indentation("^[ 　]*");
    const QString lines = ToQt(text.Trimmed("\n"));
    return QString(lines).replace("\n" + indentation.match(lines).captured(), "\n").trimmed();
}

QString MascotFor(const Sjis& caption) {
    if (caption.StartsWith("先生を呼")) {
        return ":/mascot/worried.svg";
    }
    return caption == "ヒント" ? ":/mascot/hello.svg" : ":/mascot/normal.svg";
}

Sjis LeftoverQuestion(const LeftoverNoteInfo& note) {
    return Format(
        "コンピュータから先生へ：\n　このコンピュータのディスクの中には、ネットワークに\n"
        "問題があり、うまく保存できなかった次のノートが残って\nいます。このノートをサーバの作成者のディスクへ保存し\n"
        "ておいてあげますか？\nノートの作成者：%s\n　　　　　　　　%s　%s\nノートの題名：%s",
        note.schoolName, note.classAndNumber, note.userName, note.title);
}

}  // namespace

CMessageDlg::CMessageDlg(QWidget* parent, const Sjis& caption, const Sjis& text)
    : MascotBox(parent, ToQt(caption), Unpadded(text)) {
    SetPicture(MascotFor(caption));
    AddButton("はい", desktop::kBoxOk);
}

CNoticeDlg::CNoticeDlg(QWidget* parent, const Sjis& caption, const Sjis& text, std::chrono::milliseconds time)
    : MascotBox(parent, ToQt(caption), Unpadded(text)) {
    CloseAfter(time);
}

CAskDlg::CAskDlg(QWidget* parent, const Sjis& caption, const Sjis& text, const Sjis& yes, const Sjis& no)
    : MascotBox(parent, ToQt(caption), Unpadded(text)) {
    SetPicture(":/mascot/ask.svg");
    AddButton(ToQt(yes), desktop::kBoxOk);
    m_noButton = AddButton(ToQt(no), desktop::kBoxCancel);
    IgnoreHeldEnter();
}

CAskCustomDlg::CAskCustomDlg(QWidget* parent, const Sjis& caption, const Sjis& text, const Sjis& yes, const Sjis& no)
    : CAskDlg(parent, caption, text, yes, no) {
    SetDefaultButton(m_noButton);
}

CSaveOrKeepDlg::CSaveOrKeepDlg(QWidget* parent, const LeftoverNoteInfo& note)
    : CAskDlg(parent, "先生を呼んでください", LeftoverQuestion(note), "保存する", "このまま残しておく") {}

void ShowNetworkError(const LinkFailure& failure) {
    // The box opens in the middle of an exchange.
    const desktop::CommandHold hold;
    CMessageDlg box(nullptr, "先生を呼んでください。", failure.advice);
    box.SetHeading("コンピュータから先生へ：");
    box.SetDetail("※エラーの内容", ToQt(failure.detail));
    box.Run();
}

void ShowCannotRead(const Path& file, const Sjis& caption) {
    CMessageDlg(nullptr, caption, Format("\n%s\nを読み込むことができません。", file)).Run();
}

void ShowCannotWrite(const Path& file) {
    CMessageDlg(nullptr, "ヒント", Format("\n%s\nに書き込むことができません。", file)).Run();
}

void ShowNoSubjects(QWidget* parent) {
    CMessageDlg(parent, "先生を呼んでください",
                "コンピュータから先生へ：\nクラリム管理プログラムのデータベース管理の\n"
                "科目の初期設定で科目を設定して下さい。\nそうしないとデータベースを作れません。")
        .Run();
}

void ShowError(QWidget* parent, const Sjis& text) {
    desktop::ShowMessage(parent, "エラー", ToQt(text));
}

}  // namespace kuralim::client
