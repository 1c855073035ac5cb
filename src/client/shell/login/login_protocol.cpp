#include "client/shell/login/login_protocol.h"

#include "base/format.h"
#include "base/socket.h"
#include "client/shell/link/class_lists.h"
#include "desktop/drives.h"
#include "formats/client_files.h"
#include "formats/password.h"
#include "formats/password_proof.h"

namespace kuralim::client {
namespace {

constexpr std::size_t kComputerNameBytes = 15;
constexpr std::size_t kClassKeyDigits = 3;
constexpr char kMajorVersion = '6';
constexpr char kOldestMinorVersion = '5';

Sjis ComputerName() {
    return HostName().Left(kComputerNameBytes);
}

Sjis ClassKey(const Session& session) {
    return Format("%d%02d", session.grade, session.classNumber);
}

void SplitClassId(Session& session) {
    session.grade = session.classId.Mid(0, 1).ToInt();
    session.classNumber = session.classId.Mid(1, 2).ToInt();
    session.seat = session.classId.Mid(3, 2).ToInt();
}

/// The reply that asks for the password carries the fields of a login and then the challenge.
bool AsksForPassword(const ServerReply& reply, CommandCode command) {
    return reply.Offset(command) == kLoginPleaseOffset && reply.Reason() == "PASSWORD_PLEASE";
}

/// After the notice of new mail, if there is one.
bool IsPasswordUnset(const ServerReply& reply, CommandCode code) {
    return reply.Offset(code) == kPasswordUnsetOffset && reply.Reason() == "PASSWORD_UNSET";
}

ServerReply FinalReply(ServerLink& link, ServerReply reply) {
    return reply.IsNotice() ? ServerReply(link.NetRecvFrame().value_or(Sjis())) : reply;
}

LoginReply Login(ServerLink& link, const CommandLine& command, Session& session) {
    const ServerReply reply = FinalReply(link, link.Ask(command));
    if (reply.Code() == kReplyRefused) {
        return LoginReply::UnknownUser;
    }
    if (IsPasswordUnset(reply, command.Code())) {
        return LoginReply::PasswordUnset;
    }
    if (reply.Code() == kReplyDiskFull) {
        return LoginReply::Unavailable;
    }
    const bool accepted = reply.IsOk();
    const bool needsPassword = AsksForPassword(reply, command.Code());
    const std::optional<Session> user = ParseLoginReply(reply);
    if (!user || !(accepted || needsPassword || reply.Code() == kReplyFailed)) {
        return LoginReply::Failed;
    }
    session = *user;
    if (needsPassword) {
        session.hasPassword = true;
        session.challenge = reply.Member()->lastField;
        return LoginReply::NeedsPassword;
    }
    if (accepted) {
        link.SetRejoin({});
        return LoginReply::Accepted;
    }
    return LoginReply::NameInUse;
}

}  // namespace

ServerVersion CheckServerVersion(ServerLink& link) {
    const auto lines = link.AskLines(CommandLine(CommandCode::VersionGet));
    if (!lines) {
        return ServerVersion::NoAnswer;
    }
    const Sjis version = lines->empty() ? Sjis() : lines->back();
    if (version[0] > kMajorVersion) {
        return ServerVersion::TooNew;
    }
    return version[0] == kMajorVersion && version[2] >= kOldestMinorVersion ? ServerVersion::Fits
                                                                            : ServerVersion::TooOld;
}

LoginReply LoginBySeat(ServerLink& link, int loginNumber, Session& session) {
    const Sjis arguments =
        Format("%d %d %d %s\n", loginNumber / 10000, loginNumber % 10000 / 100, loginNumber % 100, ComputerName());
    return Login(link, CommandLine(CommandCode::Connect, arguments), session);
}

LoginReply LoginByUserId(ServerLink& link, const Sjis& userId, Session& session) {
    return Login(link, CommandLine(CommandCode::Login, Format("%s %s\n", userId, ComputerName())), session);
}

std::optional<Session> ParseLoginReply(const ServerReply& reply) {
    const std::optional<LoginMember> member = reply.Member();
    if (!member) {
        return std::nullopt;
    }
    Session session;
    session.classId = member->classId;
    session.userId = member->userId;
    session.isTeacher = member->isTeacher;
    session.userName = member->userName;
    session.tel = member->tel;
    session.schoolName = member->schoolName;
    const Sjis displayClass = member->shownClass.Left(kClassKeyDigits);
    session.displayClass = displayClass.ToInt() == 0 ? Sjis("000") : displayClass;
    SplitClassId(session);
    return session;
}

int LoginNumber(int grade, int classNumber, int seat) {
    return grade * 10000 + classNumber * 100 + seat;
}

bool FetchClassName(ServerLink& link, Session& session) {
    for (const SchoolClass& schoolClass : FetchClasses(link)) {
        if (schoolClass.key == ClassKey(session)) {
            session.className = schoolClass.name;
            return true;
        }
    }
    return false;
}

std::optional<bool> HasPassword(ServerLink& link) {
    const ServerReply reply = link.Ask(CommandLine(CommandCode::GetPass));
    if (reply.IsOk()) {
        return true;
    }
    return reply.Code() == kReplyRefused && reply.Reason() == "NO_PASS" ? std::optional(false) : std::nullopt;
}

Proof ProvePassword(ServerLink& link, const Sjis& typed, Sjis& challenge) {
    if (challenge.empty()) {
        const ServerReply reply = link.Ask(CommandLine(CommandCode::Challenge));
        if (!reply.IsOk()) {
            return Proof::Failed;
        }
        challenge = reply.TextAfterOk();
    }
    // A connection joined anew brings a new challenge.
    const Sjis encoded = EncodePassword(typed);
    Status hashed;
    const ServerReply reply = FinalReply(link, link.Ask([&] {
        Result<Sjis> proof = PasswordProof(encoded, std::exchange(challenge, {}));
        hashed = proof.Error();
        return CommandLine(CommandCode::Proof, std::move(proof).ValueOr({}));
    }));
    if (!hashed) {
        // As when memory runs out: the server has refused the empty proof, which tells nothing of the password.
        return Proof::Failed;
    }
    if (reply.IsOk()) {
        link.SetRejoin({});
        return Proof::Accepted;
    }
    if (reply.Offset(CommandCode::Proof) == kUnknownCommandOffset) {
        return reply.Reason() == "TOO_MANY_PROOFS" ? Proof::Busy : Proof::Wrong;
    }
    if (reply.Code() == kReplyDiskFull) {
        return Proof::Unavailable;
    }
    if (IsPasswordUnset(reply, CommandCode::Proof)) {
        return Proof::PasswordUnset;
    }
    return reply.Code() == kReplyFailed ? Proof::NameInUse : Proof::Failed;
}

Sjis FetchTeacherClass(ServerLink& link) {
    const std::optional<int> teacherClass = link.Ask(CommandLine(CommandCode::MonTecher)).Count();
    return teacherClass ? Sjis::Number(*teacherClass) : Sjis();
}

Path NoteDiskSessionFile(const DeskSettings& settings) {
    const Path root = desktop::DriveRoot(settings.config.noteDisk[0]);
    return root.IsAbsolute() ? SessionFileIn(root) : Path();
}

}  // namespace kuralim::client
