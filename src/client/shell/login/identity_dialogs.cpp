#include "client/shell/login/identity_dialogs.h"

#include <QBoxLayout>
#include <QLabel>

#include "base/format.h"
#include "client/shell/login/login_boxes.h"
#include "client/shell/login/login_protocol.h"
#include "client/shell/login/password_dialogs.h"
#include "desktop/entry_field.h"
#include "desktop/look.h"
#include "formats/japanese_text.h"
#include "formats/password.h"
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

bool FetchSessionPassword(ClientState& state) {
    const std::optional<Sjis> password = FetchPassword(state.link);
    state.session.password = password.value_or(Sjis());
    return password.has_value();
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
    const bool confirmed = Run() == desktop::kBoxOk && (m_nameInUse || FetchSessionPassword(m_state));
    return confirmed ? Identity::Confirmed : Identity::Declined;
}

CPasswordDlg::CPasswordDlg(QWidget* parent, ClientState& state, bool nameInUse)
    : MascotBox(parent, ToQt(state.ConfirmCaption()), {}),
      m_state(state),
      m_nameInUse(nameInUse),
      m_teacherClass(FetchTeacherClass(state.link)),
      m_password(NewPasswordField("パスワード")) {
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

    AskIdentity(*this, state);
    m_password->setFocus();
}

Identity CPasswordDlg::Ask() {
    if (Run() != desktop::kBoxOk) {
        return Identity::Declined;
    }
    return m_nameInUse ? Identity::Confirmed : CheckPassword();
}

void CPasswordDlg::done(int result) {
    if (result != desktop::kBoxOk || !CtrlHeld()) {
        MascotBox::done(result);
    } else if (m_nameInUse) {
        ShowNameInUse(this, m_state);
        MascotBox::done(desktop::kBoxCancel);
    } else {
        ChangePassword();
        m_password->setFocus();
    }
}

Identity CPasswordDlg::CheckPassword() {
    if (!FetchSessionPassword(m_state)) {
        return Identity::Declined;
    }
    const bool accepted = EncodePassword(m_password->Value()) == m_state.session.password || HasTeacherDisk();
    return accepted ? Identity::Confirmed : Identity::WrongPassword;
}

void CPasswordDlg::ChangePassword() {
    const std::optional<Sjis> stored = FetchPassword(m_state.link);
    if ((stored && stored->empty()) || HasTeacherDisk()) {
        CNewPasswordDlg(this, m_state).exec();
    } else {
        CChangePasswordDlg(this, m_state).exec();
    }
}

bool CPasswordDlg::HasTeacherDisk() const {
    return CheckTeacherDisk(m_state.settings, m_state.session, m_teacherClass);
}

}  // namespace kuralim::client
