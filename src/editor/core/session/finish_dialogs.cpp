#include "editor/core/session/finish_dialogs.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "pictures/qt_text.h"

namespace kuralim::editor {
namespace {

constexpr int kSendButton = static_cast<int>(FinishChoice::Send);
constexpr int kSaveOnlyButton = static_cast<int>(FinishChoice::SaveOnly);
constexpr int kKeepWritingButton = static_cast<int>(FinishChoice::KeepWriting);

void Relabel(QPushButton& button, const QString& text) {
    button.setText(text);
    button.setMinimumWidth(std::max(button.minimumWidth(), button.sizeHint().width()));
}

}  // namespace

CNothingWrittenDlg::CNothingWrittenDlg(const Messages& messages, const Sjis& text)
    : MascotBox(messages.Parent(), "確認（かくにん）", ToQt(text)) {
    SetPicture(":/mascot/alert.svg");
    AddButton("はい", desktop::kBoxOk);
}

CFinishWritingDlg::CFinishWritingDlg(const Messages& messages, ReplyKind kind)
    : MascotBox(messages.Parent(), ToQt(messages.Words().Caption()), {}),
      m_messages(messages),
      m_send(AddButton({}, kSendButton)),
      m_saveOnly(AddButton({}, kSaveOnlyButton)) {
    AddButton("やめる", kKeepWritingButton);
    SetEscapeResult(kSaveOnlyButton);
    SetPicture(":/mascot/ask.svg");
    if (kind != ReplyKind::Board) {
        SetKind(kind, kind == ReplyKind::Mail ? MessageId::FinishMailReply : MessageId::FinishChildInformation);
        return;
    }
    SetKind(kind, MessageId::FinishBoardReply);
    m_thanks = new QCheckBox("お礼、ｱﾝｹｰﾄの回答");
    AddWidget(m_thanks);
    connect(m_thanks, &QCheckBox::toggled, this, [this](bool byMail) {
        SetKind(byMail ? ReplyKind::Mail : ReplyKind::Board,
                byMail ? MessageId::FinishThanksMail : MessageId::FinishBoardReply);
    });
}

void CFinishWritingDlg::SetKind(ReplyKind kind, MessageId question) {
    if (kind == ReplyKind::Mail) {
        Relabel(*m_send, "送って終わる");
        Relabel(*m_saveOnly, "送らずに終わる");
    } else if (kind == ReplyKind::Board) {
        Relabel(*m_send, "掲示して終わる");
        Relabel(*m_saveOnly, "掲示せずに終わる");
    } else {
        Relabel(*m_send, "加えて終わる");
        Relabel(*m_saveOnly, "加えずに終わる");
    }
    SetText(ToQt(m_messages.Text(question)));
    SetHint(QString("[Ctrl］キーをおしながら［%1］を%2\n　なにもしないで終われるよ。")
                .arg(m_saveOnly->text(), m_messages.IsAdult() ? "選ぶと" : "えらぶと"));
}

FinishChoice CFinishWritingDlg::Ask() {
    const int button = Run();
    if (button != kSendButton && button != kSaveOnlyButton) {
        return FinishChoice::KeepWriting;
    }
    if (CtrlHeld()) {
        return FinishChoice::Discard;
    }
    if (button == kSaveOnlyButton) {
        return FinishChoice::SaveOnly;
    }
    return m_thanks && m_thanks->isChecked() ? FinishChoice::SendThanks : FinishChoice::Send;
}

CSaveRetryDlg::CSaveRetryDlg(QWidget* parent)
    : MascotBox(parent, {},
                "今、ノートを保存しようとしています。でも、ネットワークの調子がよくなくて、保存にてまどっています。"
                "保存できるまで、もう少しまっててね。"),
      m_count(new QLabel("再挑戦の回数：○回")) {
    setWindowFlag(Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    SetPicture(":/mascot/worried.svg");
    SetEscapeResult(std::nullopt);
    m_count->setAlignment(Qt::AlignCenter);
    AddWidget(m_count);
}

void CSaveRetryDlg::SetCountText(const Sjis& text) {
    m_count->setText(ToQt(text));
    activateWindow();
}

void CSaveRetryDlg::ShowSaved() {
    m_count->hide();
    SetPicture(":/mascot/happy.svg");
    SetText("おまたせ！保存できました。");
}

void CSaveRetryDlg::WaitForKeyOrTime(std::chrono::milliseconds time) {
    QEventLoop wait;
    QTimer::singleShot(time, &wait, &QEventLoop::quit);
    m_wait = &wait;
    wait.exec();
    m_wait = nullptr;
}

void CSaveRetryDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        EndWait();
    }
}

void CSaveRetryDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        EndWait();
    }
}

void CSaveRetryDlg::EndWait() {
    if (m_wait) {
        m_wait->quit();
    }
}

}  // namespace kuralim::editor
