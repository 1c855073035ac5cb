#include "client/shell/login/login_sequence.h"

#include "base/files.h"
#include "client/shell/helpers/note_files.h"
#include "client/shell/login/class_number_dialog.h"
#include "client/shell/login/login_boxes.h"
#include "client/shell/login/readiness.h"
#include "desktop/application.h"
#include "desktop/drives.h"

namespace kuralim::client {
namespace {

void RememberSchoolName(ClientState& state) {
    state.settings.system.schoolName = state.session.schoolName;
    RememberClientSetting(kSchoolNameSetting, state.session.schoolName);
}

}  // namespace

LoginSequence::LoginSequence(QWidget* parent, ClientState& state, int loginNumber, bool ctrlHeld)
    : m_parent(parent),
      m_state(state),
      m_settings(state.settings),
      m_loginNumber(loginNumber),
      m_ctrlHeld(ctrlHeld && loginNumber == 0),
      m_isManual(m_ctrlHeld || !m_settings.login.noteDiskUse) {}

LoginResult LoginSequence::Run() {
    if (!CheckComputer()) {
        return LoginResult::Stopped;
    }
    std::optional<LoginResult> result;
    m_state.link.StartLoginClock();
    while (!result) {
        result = Attempt();
        m_state.link.SetRejoin({});
        if (result != LoginResult::LoggedIn) {
            m_state.link.NetClose();
            m_state.session = {};
        }
    }
    m_state.link.StopLoginClock();
    return *result;
}

bool LoginSequence::CheckComputer() {
    if (!CheckTempFolder(m_parent) || (m_loginNumber == 0 && !CheckNoteDiskSetting(m_parent, m_settings))) {
        return false;
    }
    if (UsesNoteDisk() && !desktop::IsDriveReady(m_settings.config.noteDisk[0])) {
        Complain(NoteDiskProblem::Missing);
        return false;
    }
    return !m_ctrlHeld || m_settings.login.ctrlKeyUse;
}

std::optional<LoginResult> LoginSequence::Attempt() {
    m_repeatLogin = {};
    if (!ConnectToServer(m_parent, m_state)) {
        return LoginResult::Stopped;
    }
    m_state.link.SetRejoin([this] { return Rejoin(); });
    const LoginReply reply = Login();
    if (reply == LoginReply::UnknownUser) {
        ReportUnknownUser();
    } else if (reply == LoginReply::Unavailable) {
        ShowLoginUnavailable(m_parent, m_state);
    } else if (reply == LoginReply::PasswordUnset) {
        ShowPasswordUnset(m_parent, m_state);
    }
    if (reply == LoginReply::UnknownUser || reply == LoginReply::Unavailable || reply == LoginReply::PasswordUnset ||
        reply == LoginReply::Failed) {
        return m_settings.login.autoLogin == AutoLogin::Off ? LoginResult::Stopped : LoginResult::GaveUp;
    }
    RememberSchoolName(m_state);

    const bool nameInUse = reply == LoginReply::NameInUse;
    m_needsPassword = reply == LoginReply::NeedsPassword;
    const Identity identity = Identify(nameInUse);
    if (identity == Identity::NameInUse) {
        ShowNameInUse(m_parent, m_state);
        return LoginResult::Stopped;
    }
    if (identity != Identity::Confirmed) {
        return AfterDeclining();
    }
    if (!CheckNoteDiskOwner()) {
        return LoginResult::Stopped;
    }
    if (nameInUse) {
        ShowNameInUse(m_parent, m_state);
        return LoginResult::Stopped;
    }
    return MakeUserFolders(m_parent, m_state) && StoreSession() ? LoginResult::LoggedIn : LoginResult::Stopped;
}

std::optional<LoginResult> LoginSequence::AfterDeclining() {
    m_state.link.SetRejoin({});
    const bool linkFailed = !m_state.link.IsConnected();
    m_state.link.NetLogout();
    if (m_loginNumber != 0) {
        return LoginResult::Declined;
    }
    if (linkFailed) {
        return LoginResult::Stopped;
    }
    if (m_namedByNoteDisk) {
        Complain(NoteDiskProblem::SomeoneElses);
        return LoginResult::Stopped;
    }
    return std::nullopt;
}

LoginReply LoginSequence::Login() {
    if (m_loginNumber != 0) {
        return SendLogin([this, number = m_loginNumber](Session& to) { return LoginBySeat(m_state.link, number, to); });
    }
    m_namedByNoteDisk = UsesNoteDisk() && IsFile(NoteDiskSessionFile(m_settings));
    if (m_namedByNoteDisk) {
        return LoginWithNoteDisk();
    }
    if (UsesNoteDisk() && !m_settings.login.noteDiskMake) {
        Complain(NoteDiskProblem::NotANoteDisk);
        return LoginReply::Failed;
    }
    return LoginWithDialog();
}

LoginReply LoginSequence::LoginWithNoteDisk() {
    const Sjis userId = ReadSessionFile(NoteDiskSessionFile(m_settings)).userId;
    if (userId.empty()) {
        Complain(NoteDiskProblem::Missing);
        return LoginReply::Failed;
    }
    return SendLogin([this, userId](Session& to) { return LoginByUserId(m_state.link, userId, to); });
}

LoginReply LoginSequence::LoginWithDialog() {
    while (m_state.link.IsConnected()) {
        const std::optional<SeatChoice> choice = CClassNumberDlg(m_parent, m_state).Ask();
        if (!choice) {
            break;
        }
        const int grade = choice->schoolClass.Grade();
        const int classNumber = choice->schoolClass.Number();
        if (ConfirmIdentity(grade, classNumber, choice->seat)) {
            const int number = LoginNumber(grade, classNumber, choice->seat);
            return SendLogin([this, number](Session& to) { return LoginBySeat(m_state.link, number, to); });
        }
    }
    return LoginReply::Failed;
}

LoginReply LoginSequence::SendLogin(std::function<LoginReply(Session&)> login) {
    m_repeatLogin = {};
    const LoginReply reply = [&] {
        const desktop::WaitCursor wait;
        return login(m_state.session);
    }();
    m_repeatLogin = [this, login = std::move(login), reply] {
        Session again;
        if (login(again) != reply || again.userId != m_state.session.userId) {
            return false;
        }
        m_state.session.challenge = again.challenge;
        return true;
    };
    return reply;
}

/// What the closed connection had done: the start, and the login command, which may have asked for a password.
bool LoginSequence::Rejoin() {
    ServerLink& link = m_state.link;
    if (CheckServerVersion(link) != ServerVersion::Fits || (m_repeatLogin && !m_repeatLogin())) {
        return false;
    }
    if (m_repeatLogin && m_needsPassword) {
        FetchTeacherClass(link);  // as the password dialog did
    }
    return link.IsConnected();
}

bool LoginSequence::ConfirmIdentity(int grade, int classNumber, int seat) {
    const auto names = FetchSeats(m_state.link, grade, classNumber);
    if (!names) {
        if (m_state.link.IsConnected()) {
            const Sjis text = "\nその組の名ぼはありません。\n学年、組、番号をよく確かめて\nもう一度入れよう。";
            CMessageDlg(m_parent, m_state.ConfirmCaption(), text).Run();
        }
        return false;
    }
    if (seat > std::ssize(*names) || names->at(seat - 1).empty()) {
        CMessageDlg(m_parent, "ヒント", "\nその番号の人はいません。\n番号をよく確かめてもう一度入れよう。").Run();
        return false;
    }
    return true;
}

void LoginSequence::ReportUnknownUser() {
    const Sjis notInRoster =
        "\nクラリムのめいぼにとうろくされてないようです。\n先生に相談して、「名簿管理」を確認してもらってください。";
    const Sjis unknownDisk =
        "コンピュータに入っているノートディスクが\nだれのものかわかりません。\n\n"
        "先生に相談して、もう一度、ノートディスクを\n作ってもらって下さい。";
    CMessageDlg(m_parent, "ヒント", m_settings.login.autoLogin == AutoLogin::Off ? unknownDisk : notInRoster).Run();
}

/// A user who has a password always types it, for the server to check: neither a note disk, nor the number on the
/// command line, nor the settings can vouch for them.
bool LoginSequence::AsksForPassword() const {
    return m_needsPassword ||
           (m_settings.login.autoLogin == AutoLogin::Off && m_isManual && m_settings.login.passwordUse);
}

Identity LoginSequence::Identify(bool nameInUse) {
    if (AsksForPassword()) {
        return AskForPassword(nameInUse);
    }
    Session& session = m_state.session;
    Identity identity = Identity::Declined;
    if (m_settings.login.autoLogin != AutoLogin::Silent) {
        identity = CConfirmUserDlg(m_parent, m_state, nameInUse).Ask();
    } else if (nameInUse) {
        identity = Identity::Confirmed;  // so that the user is told why the login stops
    } else if (const desktop::WaitCursor wait; FetchClassName(m_state.link, session)) {
        identity = HasPassword(m_state.link) ? Identity::Confirmed : Identity::Declined;
    }
    session.automatic = m_settings.login.autoLogin != AutoLogin::Off;
    return identity;
}

Identity LoginSequence::AskForPassword(bool nameInUse) {
    const Sjis hint =
        "パスワードがちがいます。\n大文字・小文字に注意して、もう一度入れてください。\n\n" +
        m_state.Word("何回入れてもダメなときは先生にそうだんしよう。", "何回入れてもダメなときは先生に相談しよう。");
    while (true) {
        const Identity identity = CPasswordDlg(m_parent, m_state, nameInUse).Ask();
        if (identity == Identity::ProofsBusy) {
            ShowProofsBusy(m_parent, m_state);
        } else if (identity == Identity::WrongPassword) {
            CMessageDlg(m_parent, "ヒント", hint).Run();
        } else {
            return identity;
        }
    }
}

/// Where neither a password nor an automatic login vouches for the user, their own note disk must.
bool LoginSequence::CheckNoteDiskOwner() {
    if (!m_settings.login.noteDiskUse || m_settings.login.autoLogin != AutoLogin::Off || AsksForPassword()) {
        return true;
    }
    const Sjis owner = ReadSessionFile(NoteDiskSessionFile(m_settings)).userId;
    if (owner != m_state.session.userId) {
        Complain(owner.empty() ? NoteDiskProblem::Missing : NoteDiskProblem::SomeoneElses);
        return false;
    }
    return true;
}

void LoginSequence::Complain(NoteDiskProblem problem) {
    CNoteDiskDlg(m_parent, problem).Run();
}

bool LoginSequence::StoreSession() {
    if (UsesNoteDisk() && !StoreOnNoteDisk()) {
        return false;
    }
    SessionKeys keys = [&] {
        const desktop::WaitCursor wait;
        return FetchPaths(m_state.link, m_settings, m_state.session);
    }();
    keys.push_back(SettingEntry(kSessionSizeMode, SizeModeText(m_state.sizeMode)));
    if (!KeepTrying([&] { return WriteLoginDat(SessionFilePath(), m_state.session, keys).Ok(); })) {
        return false;
    }
    m_state.BeginSession();
    return true;
}

/// Also copies the file into TEMP, with any keys that were put on the disk by hand.
bool LoginSequence::StoreOnNoteDisk() {
    const Path file = NoteDiskSessionFile(m_settings);
    const auto write = [&] {
        // A file that would not change is not written, which would hide a protected disk.
        return desktop::StateOfDrive(file.Drive()) == desktop::DriveState::Ready &&
               WriteLoginDat(file, m_state.session, {}).Ok();
    };
    if (!KeepTrying(write)) {
        return false;
    }
    RemoveFile(SessionFilePath()).Ignore();
    return CopyFileReportAll(file, SessionFilePath());
}

bool LoginSequence::KeepTrying(const std::function<bool()>& write) {
    while (!write()) {
        if (!CheckTempFolder(m_parent) || !CWriteProtectHintDlg(m_parent, m_state).Ask()) {
            return false;
        }
    }
    return true;
}

}  // namespace kuralim::client
