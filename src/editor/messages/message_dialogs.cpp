#include "editor/messages/message_dialogs.h"

#include "desktop/hints.h"
#include "pictures/qt_text.h"

namespace kuralim::editor {
namespace {

using desktop::kBoxCancel;
using desktop::kBoxOk;

QString TipOf(CYesNoDlg::Hint hint, bool adult) {
    switch (hint) {
    case CYesNoDlg::Hint::None: break;
    case CYesNoDlg::Hint::CtrlDiscards:
        return adult ? "[Ctrl］キーをおしながら［はい］を選ぶと\n　ディスクに書かずに終われるよ"
                     : "[Ctrl］キーをおしながら［はい］をえらぶと\n　ディスクに書かずに終われるよ";
    case CYesNoDlg::Hint::NothingWritten:
        return adult ? "何も書いていないので、\nディスクに書かずに終わります。"
                     : "なにも書いていないので、\nディスクに書かずにおわります。";
    }
    return {};
}

}  // namespace

NoticeBox::NoticeBox(const Messages& messages, const Sjis& text, const QString& picture)
    : MascotBox(messages.Parent(), ToQt(messages.Words().Caption()), ToQt(text)), m_messages(messages) {
    SetPicture(picture);
    AddButton("はい", kBoxOk);
}

void NoticeBox::Show() {
    if (Run() == kBoxOk && CtrlHeld()) {
        desktop::ShowAdminDetail(m_messages.Parent(), m_messages.LastFileError());
    }
}

CConfirmDlg::CConfirmDlg(const Messages& messages, const Sjis& text)
    : NoticeBox(messages, text, ":/mascot/alert.svg") {}

CHintDlg::CHintDlg(const Messages& messages, const Sjis& text) : NoticeBox(messages, text, ":/mascot/hello.svg") {}

CCallTeacherDlg::CCallTeacherDlg(const Messages& messages, const Sjis& text, const Sjis& detail)
    : NoticeBox(messages, text, ":/mascot/worried.svg") {
    SetHeading("コンピュータから先生へ：");
    SetDetail("コンピュータから管理者へ：", ToQt(detail));
}

CObjectButtonErrorDlg::CObjectButtonErrorDlg(const Messages& messages, const Sjis& headline, const Sjis& text,
                                             const Sjis& detail)
    : CCallTeacherDlg(messages, headline + "\n\n" + text, detail) {
    SetPicture(":/mascot/object.svg");
    SetEscapeResult(std::nullopt);
}

CReadAgainDlg::CReadAgainDlg(const Messages& messages, const Sjis& text)
    : MascotBox(messages.Parent(), ToQt(messages.Words().Caption()), ToQt(text)) {
    SetPicture(":/mascot/ask.svg");
    AddButton("もう一度読む", kBoxOk);
    AddButton("やめる", kBoxCancel);
}

CDragHintDlg::CDragHintDlg(const Messages& messages, const Sjis& text)
    : MascotBox(messages.Parent(), "ヒント", ToQt(text)) {
    SetPicture(":/mascot/hello.svg");
    desktop::ExplainDragging(*this);
    AddButton("はい", kBoxOk);
}

CRangeHintDlg::CRangeHintDlg(const Messages& messages, const Sjis& text) : CDragHintDlg(messages, text) {
    desktop::PointAtSelectionTool(*this);
}

CYesNoDlg::CYesNoDlg(const Messages& messages, const Sjis& question, Hint hint)
    : MascotBox(messages.Parent(), ToQt(messages.Words().Caption()), ToQt(question)) {
    SetPicture(":/mascot/ask.svg");
    SetHint(TipOf(hint, messages.IsAdult()));
    AddButton("はい", kBoxOk);
    AddButton("やめる", kBoxCancel);
}

YesNo CYesNoDlg::Ask() {
    if (Run() != kBoxOk) {
        return YesNo::No;
    }
    return CtrlHeld() ? YesNo::YesWithCtrl : YesNo::Yes;
}

}  // namespace kuralim::editor
