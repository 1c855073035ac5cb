#include "editor/core/session/finish_dialogs.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "base/format.h"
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
    m_turn.setSingleShot(true);
    connect(&m_turn, &QTimer::timeout, this, [this] { m_goOn(); });
}

bool CSaveRetryDlg::Retry(int attempts, std::chrono::milliseconds wait, std::chrono::milliseconds notice,
                          const std::function<bool()>& copy) {
    if (attempts < 1) {
        return false;
    }
    // The attempts are made from the box's own event loop, so that nothing else waits inside it.
    int attempt = 1;
    bool saved = false;
    m_goOn = [&] {
        m_turn.stop();
        if (saved) {
            return done(desktop::kBoxOk);
        }
        if (copy()) {
            saved = true;
            ShowSaved();
            return m_turn.start(notice);
        }
        if (++attempt > attempts) {
            return done(desktop::kBoxCancel);
        }
        SetCountText(Format("再挑戦の回数：%d回", attempt));
        m_turn.start(wait);
    };
    m_turn.start(wait);
    Run();
    m_turn.stop();
    m_goOn = {};
    return saved;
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

void CSaveRetryDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        GoOnNow();
    }
}

void CSaveRetryDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        GoOnNow();
    }
}

void CSaveRetryDlg::GoOnNow() {
    // At once, so that the box shows what came of it before anything else runs.
    if (m_turn.isActive()) {
        m_goOn();
    }
}

}  // namespace kuralim::editor
