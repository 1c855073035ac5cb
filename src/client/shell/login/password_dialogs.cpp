#include "client/shell/login/password_dialogs.h"

#include <QBoxLayout>
#include <QLabel>

#include "base/format.h"
#include "client/shell/boxes/field_checks.h"
#include "client/shell/boxes/message_boxes.h"
#include "client/shell/login/login_boxes.h"
#include "client/shell/login/login_protocol.h"
#include "desktop/application.h"
#include "desktop/entry_field.h"
#include "desktop/look.h"
#include "formats/password.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

constexpr std::size_t kMaxPasswordBytes = 14;
constexpr int kSpacing = 18;

QString WaitingText(const ClientState& state) {
    return ToQt(state.Word("パスワードをたしかめています。しばらくまってね。",
                           "パスワードを確かめています。しばらく待ってね。"));
}

}  // namespace

desktop::EntryField* NewPasswordField(const QString& label) {
    auto* field = new desktop::EntryField(label, kMaxPasswordBytes);
    field->setEchoMode(QLineEdit::Password);
    field->setMinimumWidth(190);
    return field;
}

QLabel* NewWaitingWord(const ClientState& state) {
    auto* word = new QLabel(WaitingText(state));
    word->setAlignment(Qt::AlignCenter);
    word->setMinimumSize(word->sizeHint());
    word->setText(" ");
    return word;
}

Proof ProveSayingSo(QLabel& word, ClientState& state, const Sjis& typed) {
    word.setText(WaitingText(state));
    const desktop::WaitCursor wait;
    const Proof proof = ProvePassword(state.link, typed, state.session.challenge);
    word.setText(" ");
    return proof;
}

CNewPasswordDlg::CNewPasswordDlg(QWidget* parent, ClientState& state)
    : QDialog(parent), m_state(state), m_fields(new QVBoxLayout) {
    setWindowTitle("パスワードを決めよう。");
    m_fields->setSpacing(kSpacing / 2);
    auto* row = new QHBoxLayout;
    row->addWidget(desktop::PictureLabel("common/key", {64, 64}), 0, Qt::AlignTop);
    row->addLayout(m_fields);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(kSpacing, kSpacing, kSpacing, kSpacing);
    layout->setSpacing(kSpacing);
    layout->addLayout(row);
    desktop::AddDialogButtons(*this, *layout, "次へ");

    m_repeated = AddFieldOnTop("新しいパスワードをもう一度入れてください。");
    m_new = AddFieldOnTop("新しいパスワードを入れてください。");
}

desktop::EntryField* CNewPasswordDlg::AddFieldOnTop(const QString& label) {
    desktop::EntryField* field = NewPasswordField(label);
    m_fields->insertWidget(0, new QLabel(label));
    m_fields->insertWidget(1, field);
    // Labels and fields alternate.
    for (int next = 3; next < m_fields->count(); next += 2) {
        setTabOrder(m_fields->itemAt(next - 2)->widget(), m_fields->itemAt(next)->widget());
    }
    field->setFocus();
    return field;
}

void CNewPasswordDlg::accept() {
    if (m_new->text() != m_repeated->text()) {
        CMessageDlg(this, "ヒント",
                    "\n新しいパスワードがちがいます。\n大文字・小文字に注意して、もう一度入れてください。")
            .Run();
        m_new->clear();
        m_repeated->clear();
        FocusAfterBox(*m_new);
        return;
    }
    const Sjis password = m_new->Value();
    if (m_state.link.Accepts(CommandLine(CommandCode::SetPass, EncodePassword(password)))) {
        m_state.session.hasPassword = !password.empty();
        QDialog::accept();
    }
}

CChangePasswordDlg::CChangePasswordDlg(QWidget* parent, ClientState& state)
    : CNewPasswordDlg(parent, state),
      m_old(AddFieldOnTop("これまでのパスワードを入れてください。")),
      m_waiting(NewWaitingWord(state)) {
    setWindowTitle("パスワードを変えよう。");
    m_fields->addWidget(m_waiting);
}

/// The server checks the old password, which also completes the login, before it takes the new one.
void CChangePasswordDlg::accept() {
    const Proof proof = ProveSayingSo(*m_waiting, m_state, m_old->Value());
    if (proof == Proof::Busy) {
        ShowProofsBusy(this, m_state);
    } else if (proof == Proof::Unavailable) {
        ShowLoginUnavailable(this, m_state);
    } else if (proof == Proof::NameInUse) {
        // The server tells it only after the right password.
        ShowNameInUse(this, m_state);
        reject();
    } else if (proof == Proof::PasswordUnset) {
        ShowPasswordUnset(this, m_state);
        reject();
    }
    if (proof == Proof::Failed || proof == Proof::Busy || proof == Proof::NameInUse || proof == Proof::Unavailable ||
        proof == Proof::PasswordUnset) {
        return;
    }
    if (proof == Proof::Wrong) {
        CMessageDlg(this, "ヒント",
                    "\nこれまでのパスワードがちがいます。\n大文字・小文字に注意して、もう一度入れてください。")
            .Run();
        m_old->clear();
        FocusAfterBox(*m_old);
        return;
    }
    CNewPasswordDlg::accept();
}

}  // namespace kuralim::client
