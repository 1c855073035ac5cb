#include "gateway/ui/window/dialogs.h"

#include <QHBoxLayout>
#include <QLabel>

#include "desktop/look.h"

namespace kuralim::gateway {
namespace {

constexpr std::chrono::milliseconds kNoticeTime(1500);

}  // namespace

CConfirmDlg::CConfirmDlg(QWidget* parent, const QString& text) : MascotBox(parent, "確認", text) {
    SetPicture("mascot/ask");
    AddButton("はい", desktop::kBoxOk);
    AddButton("いいえ", desktop::kBoxCancel);
}

CDeleteConfirmDlg::CDeleteConfirmDlg(QWidget* parent, const QString& text) : CConfirmDlg(parent, text) {
    SetPicture("mascot/alert");
}

CLongConfirmDlg::CLongConfirmDlg(QWidget* parent, const QString& caption, const QString& text)
    : MascotBox(parent, caption, text) {
    SetPicture("mascot/ask");
    AddButton("はい", desktop::kBoxOk);
    AddButton("やめる", desktop::kBoxCancel);
}

CNoticeDlg::CNoticeDlg(QWidget* parent, const QString& text, bool succeeded) : MascotBox(parent, "確認", text) {
    SetPicture(succeeded ? "mascot/happy" : "mascot/worried");
    CloseAfter(kNoticeTime);
}

CProgressDlg::CProgressDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), m_text(new QLabel) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Unseen without a frame; names the window for the window system too.
    setWindowTitle("処理中");
    setAccessibleName("処理中");
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setFixedWidth(380);

    auto* frame = new QFrame;
    frame->setObjectName("progress");
    frame->setStyleSheet(QString("#progress { border: 2px solid %1; }").arg(desktop::colour::kAccent.name()));
    auto* row = new QHBoxLayout(frame);
    row->addWidget(desktop::PictureLabel("gateway/icon", {56, 56}));
    row->addWidget(m_text);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(frame);
}

void CProgressDlg::SetText(const QString& text) {
    m_text->setText(text);
    adjustSize();
    if (!isVisible()) {
        show();
    }
}

}  // namespace kuralim::gateway
