#include "client/shell/login/identity_dialogs.h"

#include <QBoxLayout>
#include <QLabel>

#include "base/format.h"
#include "client/shell/boxes/field_checks.h"
#include "client/shell/login/login_boxes.h"
#include "client/shell/login/login_protocol.h"
#include "client/shell/login/password_dialogs.h"
#include "desktop/application.h"
#include "desktop/entry_field.h"
#include "desktop/look.h"
#include "formats/japanese_text.h"
#include "pictures/qt_text.h"

namespace kuralim::client {
namespace {

constexpr char kChangeTip[] = "[Ctrl]ｷｰをおしながら[はい]をえらぶとﾊﾟｽﾜｰﾄﾞを変えられるよ。";

bool EndsInTitle(const Sjis& name) {
    const auto endsIn = [&](const Sjis& title) { return name.size() > title.size() && name.EndsWith(title); };
    return endsIn("先生") || endsIn("せんせい");
}

void AskIdentity(desktop::MascotBox& box, ClientState& state) {
    FetchClassName(state.link, state.session);
    box.SetText(ToQt(IdentityQuestion(state.session)));
    box.SetPicture("mascot/ask");
    box.AddButton("はい", desktop::kBoxOk);
    box.AddButton("いいえ", desktop::kBoxCancel);
}

/// Also tells whether the link still works.
bool FetchHasPassword(ClientState& state) {
    const std::optional<bool> hasPassword = HasPassword(state.link);
    state.session.hasPassword = hasPassword.value_or(false);
    return hasPassword.has_value();
}

}  // namespace

Sjis IdentityQuestion(const Session& session) {
    const Sjis pattern =
        EndsInTitle(session.userName) ? Sjis("あなたは\n%s%s番\n%sですね？") : "あなたは\n%s%s番\n%sさんですね？";
    return Format(pattern, session.className, ToWideDigits(session.seat), session.userName);
}

CConfirmUserDlg::CConfirmUserDlg(QWidget* parent, ClientState& state, bool nameInUse)
    : MascotBox(parent, ToQt(state.ConfirmCaption()), {}), m_state(state), m_nameInUse(nameInUse) {
    AskIdentity(*this, state);
}

Identity CConfirmUserDlg::Ask() {
    const bool confirmed = Run() == desktop::kBoxOk && (m_nameInUse || FetchHasPassword(m_state));
    return confirmed ? Identity::Confirmed : Identity::Declined;
}

CPasswordDlg::CPasswordDlg(QWidget* parent, ClientState& state, bool nameInUse)
    : MascotBox(parent, ToQt(state.ConfirmCaption()), {}),
      m_state(state),
      m_nameInUse(nameInUse),
      m_password(NewPasswordField("パスワード")),
      m_waiting(NewWaitingWord(state)) {
    // On the server's own PC, the server also spares this connection when another program there connects.
    FetchTeacherClass(state.link);
    QLabel* key = desktop::PictureLabel("common/key", {32, 32});
    key->setToolTip(kChangeTip);
    m_password->setAccessibleDescription(kChangeTip);

    auto* entry = new QWidget;
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins({});
    row->addWidget(new QLabel(m_password->accessibleName()));
    row->addWidget(m_password, 1);
    row->addWidget(key);
    AddWidget(entry);
    AddWidget(m_waiting);

    AskIdentity(*this, state);
    m_password->setFocus();
}

Identity CPasswordDlg::Ask() {
    return Run() == desktop::kBoxOk ? m_identity : Identity::Declined;
}

void CPasswordDlg::done(int result) {
    if (result != desktop::kBoxOk) {
        MascotBox::done(result);
    } else if (!CtrlHeld()) {
        m_identity = m_nameInUse ? Identity::Confirmed : CheckPassword();
        MascotBox::done(m_identity == Identity::Declined ? desktop::kBoxCancel : desktop::kBoxOk);
    } else if (m_nameInUse) {
        ShowNameInUse(this, m_state);
        MascotBox::done(desktop::kBoxCancel);
    } else {
        ChangePassword();
        FocusAfterBox(*m_password);
    }
}

/// The server compares; an empty field is right only for a user who has no password.
Identity CPasswordDlg::CheckPassword() {
    switch (ProveSayingSo(*m_waiting, m_state, m_password->Value())) {
    case Proof::Accepted: return Identity::Confirmed;
    case Proof::Wrong: return Identity::WrongPassword;
    case Proof::Busy: return Identity::ProofsBusy;
    case Proof::Unavailable: ShowLoginUnavailable(parentWidget(), m_state); break;
    case Proof::NameInUse: return Identity::NameInUse;
    case Proof::PasswordUnset: ShowPasswordUnset(parentWidget(), m_state); break;
    case Proof::Failed: break;
    }
    return Identity::Declined;
}

/// The old password, or that of the class's teacher, is asked for only where there is one.
void CPasswordDlg::ChangePassword() {
    const bool changed = m_state.session.hasPassword ? CChangePasswordDlg(this, m_state).exec() == QDialog::Accepted
                                                     : CNewPasswordDlg(this, m_state).exec() == QDialog::Accepted;
    if (changed) {
        // What was typed before the change is not the password now.
        m_password->clear();
        CMessageDlg(this, "ヒント",
                    m_state.Word("\nパスワードをかえました。\nこれからは、あたらしいパスワードを入れてね。",
                                 "\nパスワードを変えました。\nこれからは、新しいパスワードを入れてね。"))
            .Run();
    }
}

}  // namespace kuralim::client
