#include <algorithm>

#include "formats/password_file.h"
#include "formats/password_proof.h"
#include "formats/server_reply.h"
#include "server/core/commands.h"
#include "server/core/session.h"

namespace kuralim::server {
namespace {

constexpr std::size_t kMaxClientName = 63;
constexpr std::chrono::seconds kLeavingPatience(10);

enum class LoginBy { ClassNumber, UserId };

/// Nothing when PASSWORD.TXT is there but cannot be read: that must let nobody in by name alone, so the caller refuses
/// and the administrator hears of it.
std::optional<PasswordEntry> password_entry(Server& server, const user_record& user) {
    const Path folder = server.config.home_folder(user.id);
    Result<PasswordEntry> entry = ReadPasswordFile(folder);
    if (!entry) {
        // Anyone may name the member again and again; the log says it once a minute.
        const std::optional<std::uint32_t> times =
            server.refusals.pass("PASSWORD", Format("%06lu", user.id), server.clock.Now());
        if (times) {
            admin_message(Format("%s を読めません（%s）。\nこの人はログインもパスワードの変更もできません。%s",
                                 folder / kPasswordFileName, Sjis::FromUtf8(entry.Error().Message()),
                                 *times > 1 ? Format("（前の知らせのあと %u 回）", *times) : Sjis()));
        }
        return std::nullopt;
    }
    return std::move(*entry);
}

/// The server cannot tell whether the member has a password, and so serves nobody as that member.
void refuse_unreadable(session& client) {
    client.sendmsg(kReplyDiskFull, "Not Available Disk");
}

std::optional<std::uint32_t> unsigned_word(const Command& command, int n) {
    const Sjis word = command.word(n);
    return word.Left(1).IsDigits() ? std::optional(get_digits(word)) : std::nullopt;
}

/// The member whom the arguments name by grade, class and number.
UserPtr user_in_seat(const Roster& roster, const Command& command) {
    const auto grade = unsigned_word(command, 1);
    const auto schoolClass = unsigned_word(command, 2);
    const auto number = unsigned_word(command, 3);
    if (!grade || !schoolClass || !number) {
        return nullptr;
    }
    return roster.find_user_by_class_number(*grade * 10000 + *schoolClass * 100 + *number);
}

UserPtr user_with_id(const Roster& roster, const Command& command) {
    const auto id = unsigned_word(command, 1);
    return id ? roster.find_user_by_id(*id) : nullptr;
}

/// Needs session_list_lock.
session* session_of(const Server& server, const user_record& user) {
    const auto found = std::find_if(server.sessions.begin(), server.sessions.end(), [&](const session* each) {
        return each->is_logged_in() && each->user().classNumber == user.classNumber;
    });
    return found == server.sessions.end() ? nullptr : *found;
}

/// A class in charge is given as a grade, as grade * 100 + class, or in full. 0 means none.
std::int32_t class_value_of(std::int32_t given) {
    if (given <= 0) {
        return 0;
    }
    return given * (given < 100 ? 10000 : given < 10000 ? 100 : 1);
}

/// A pupil's class, or a teacher's class in charge.
std::int32_t reported_class(const user_record& user, const PasswordEntry& entry) {
    return user.teacher ? class_value_of(entry.classInCharge) : user.classValue.load();
}

/// The same, for a member whose PASSWORD.TXT has not been read yet; one that cannot be read gives no class in charge.
std::int32_t reported_class(const Server& server, const user_record& user) {
    return reported_class(user, ReadPasswordFile(server.config.home_folder(user.id)).ValueOr({}));
}

void take_charge(session& client, std::int32_t classValue) {
    const bool inCharge = client.is_teacher() && classValue != 0;
    client.set_class_in_charge(inCharge);
    if (inCharge) {
        client.server.roster.make_class_record(classValue);
        client.user().classValue = classValue;
    }
}

Sjis describe(const Server& server, const user_record& user) {
    const SchoolIdentity& school = server.config.school;
    return LoginMemberText(user.classNumber, user.id, user.teacher ? 1 : 0, user.name, school.tel, school.name);
}

void welcome(session& client, std::int32_t reportedClass) {
    take_charge(client, reportedClass);
    for (Service* service : client.server.services) {
        service->user_arrives(client);
    }
}

/// What the log says of where a caller is: the PC's name and the address. A quote in the name must not end the field.
Sjis whereabouts(const session& client, const Sjis& pcName) {
    return Format("\"%s\",\"%s\"", pcName.Replaced("\"", "\"\""), client.connection().peer_address());
}

/// The session that has the member, after a moment's patience with one that is just ending. Needs the guard.
session* holder_of(session& client, std::unique_lock<std::recursive_mutex>& guard, const user_record& user) {
    // Someone whose connection was just cut is saved and gone in a moment; that must not count as a second login.
    session* holder = nullptr;
    client.server.userLeft.wait_for(guard, kLeavingPatience, [&] {
        holder = session_of(client.server, user);
        return !holder || holder == &client || !holder->connection().is_ending();
    });
    return holder;
}

void refuse_second_login(session& client, const user_record& user, std::int32_t reportedClass) {
    client.sendmsg(kReplyFailed, Format("USER_LOGINED %s  %05lu", describe(client.server, user), reportedClass));
}

/// The member was found and vouched for. Needs the guard, and lets it go.
void log_in(session& client, std::unique_lock<std::recursive_mutex>& guard, LoggedInUser login, bool isRepeat,
            std::int32_t reportedClass) {
    Server& server = client.server;
    const UserPtr user = login.user;
    client.set_login(std::move(login));
    guard.unlock();

    welcome(client, reportedClass);
    if (user->unreadMail != 0) {
        client.sendmsg(kReplyNotice, "NEW-MAIL");
    }
    client.sendmsg(kReplyOk, Format("OK %s %05lu", describe(server, *user), reportedClass));
    if (!isRepeat) {
        server.event(EventKind::Login, "\"LOGIN\",%05lu,%06lu,%05lu", user->classNumber, user->id, reportedClass);
        server.event(EventKind::Login, "\"LOGIN-FROM\",%05lu,%06lu,%s", user->classNumber, user->id,
                     whereabouts(client, client.login().clientName));
        // Who let a pupil in with a teacher's password.
        if (const UserPtr& teacher = client.login().provenBy; teacher && teacher->id != user->id) {
            server.event(EventKind::Login, "\"LOGIN-VOUCHED\",%05lu,%06lu,%05lu,%06lu", user->classNumber, user->id,
                         teacher->classNumber, teacher->id);
        }
    }
}

/// A member who has a password is only named here, and logs in with the proof; whether the member is on elsewhere is
/// told only after it, so that a stranger cannot probe who is on.
void connect(session& client, const Command& command, LoginBy loginBy) {
    Server& server = client.server;
    const bool byId = loginBy == LoginBy::UserId;

    std::unique_lock guard(server.session_list_lock);
    const UserPtr user = byId ? user_with_id(server.roster, command) : user_in_seat(server.roster, command);
    if (!user) {
        client.sendmsg(kReplyRefused, byId ? Sjis("NO_USERID") : Sjis("NO_CLASS"));
        return;
    }
    const bool isRepeat = client.is_logged_in() && client.user().classNumber == user->classNumber;
    const Sjis givenName = command.word(byId ? 2 : 4, kMaxClientName);
    LoggedInUser login = {user, isRepeat ? client.login().loginTime : server.clock.Now(),
                          givenName.empty() || server.config.ipMode ? client.connection().peer_address() : givenName};
    if (isRepeat) {
        login.passwordProven = client.login().passwordProven;
        login.provenBy = client.login().provenBy;
        log_in(client, guard, std::move(login), true, reported_class(server, *user));
        return;
    }
    const std::optional<PasswordEntry> entry = password_entry(server, *user);
    if (!entry) {
        refuse_unreadable(client);
        return;
    }
    const std::int32_t reportedClass = reported_class(*user, *entry);
    if (entry->HasPassword()) {
        client.release_user();
        client.set_named(std::move(login));
        guard.unlock();
        client.sendmsg(command.code + kLoginPleaseOffset, Format("PASSWORD_PLEASE %s %05lu %s", describe(server, *user),
                                                                 reportedClass, client.new_challenge()));
        return;
    }
    // A teacher's session may act for others and vouch for pupils: without a password it would be anyone's. The first
    // password is set on the server's PC.
    if (user->teacher && !client.connection().from_own_pc()) {
        client.sendmsg(command.code + kPasswordUnsetOffset, "PASSWORD_UNSET");
        return;
    }
    session* holder = holder_of(client, guard, *user);
    if (holder && holder != &client) {
        refuse_second_login(client, *user, reportedClass);
        return;
    }
    client.release_user();
    log_in(client, guard, std::move(login), false, reportedClass);
}

void challenge(session& client, const Command& command) {
    if (!client.named().user && !client.is_logged_in()) {
        client.sendmsg(command.code + kLoginPleaseOffset, "LOGIN_PLEASE");
        return;
    }
    client.sendmsg(kReplyOk, "OK " + client.new_challenge());
}

Sjis throttle_key(char kind, std::uint32_t id) {
    return Format("%c%06lu", kind, id);
}

struct VouchingTeacher {
    UserPtr member;
    Sjis stored;
};

/// A teacher in charge of a pupil's class or grade, who has a password, may let the pupil in with it. A teacher whose
/// PASSWORD.TXT cannot be read vouches for nobody.
std::vector<VouchingTeacher> vouching_teachers(const Server& server, const user_record& pupil) {
    std::vector<VouchingTeacher> found;
    if (pupil.teacher) {
        return found;
    }
    const std::int32_t schoolClass = pupil.classValue;
    const std::int32_t grade = schoolClass / 10000 * 10000;
    const auto teachers = static_cast<std::uint32_t>(server.roster.teacher_class()) * 100;
    for (const UserPtr& member : server.roster.users(teachers, teachers + 99)) {
        const PasswordEntry entry = ReadPasswordFile(server.config.home_folder(member->id)).ValueOr({});
        const std::int32_t inCharge = class_value_of(entry.classInCharge);
        if (member->teacher && entry.HasPassword() && inCharge != 0 && (inCharge == schoolClass || inCharge == grade)) {
            found.push_back({member, entry.stored});
        }
    }
    return found;
}

/// Answers the challenge for the member that the session names or has.
void prove(session& client, const Command& command) {
    Server& server = client.server;
    if (!client.named().user && !client.is_logged_in()) {
        client.sendmsg(command.code + kLoginPleaseOffset, "LOGIN_PLEASE");
        return;
    }
    LoggedInUser claim = client.named().user ? client.named() : client.login();
    // A reload since the naming may have changed or removed the member; their old record must not come back.
    claim.user = server.roster.find_user_by_id(claim.user->id);
    if (!claim.user) {
        client.set_named({});
        client.sendmsg(command.code + kLoginPleaseOffset, "LOGIN_PLEASE");
        return;
    }
    const user_record& user = *claim.user;
    const Sjis challenge = client.take_challenge();
    if (challenge.empty()) {
        client.sendmsg(command.code + kLoginPleaseOffset, "CHALLENGE_PLEASE");
        return;
    }
    const Sjis proof = command.word(1);
    Sjis stored;
    bool isUnreadable = false;
    std::vector<VouchingTeacher> teachers;
    Sjis provedWith;
    const Sjis member = throttle_key('U', user.id);
    const Sjis& address = client.connection().peer_address();
    const bool isOwnPc = client.connection().from_own_pc();
    const bool isKnownPc = server.knownPlaces.knows(member, address, claim.clientName, server.clock.Now());
    const LoginThrottle::Proof check = server.throttle.check(
        {member, address,
         isOwnPc     ? Sjis("*")
         : isKnownPc ? address + " " + claim.clientName
                     : Sjis(),
         claim.clientName},
        [&] {
            const std::optional<PasswordEntry> entry = password_entry(server, user);
            isUnreadable = !entry;
            if (isUnreadable) {
                return LoginThrottle::Passwords{};
            }
            stored = entry->stored;
            return LoginThrottle::Passwords{
                stored, [&] {
                    teachers = vouching_teachers(server, user);
                    std::vector<LoginThrottle::Voucher> vouchers;
                    for (const VouchingTeacher& teacher : teachers) {
                        vouchers.push_back({throttle_key('V', teacher.member->id), teacher.stored});
                    }
                    return vouchers;
                }};
        },
        // An empty proof must not pass for a password that could not be read.
        [&](const Sjis& password) {
            if (isUnreadable) {
                return false;
            }
            const Status checked = CheckPasswordProof(proof, password, challenge);
            if (!checked && !checked.IsDenied()) {
                admin_message(Format("パスワードを確かめられません（%s）。", Sjis::FromUtf8(checked.Message())));
            }
            const bool proves = checked.Ok();
            if (proves) {
                provedWith = password;
            }
            return proves;
        },
        [&](std::chrono::milliseconds wait) {
            return client.connection().stays_open(wait) && !server.stop_flag.IsSet();
        });
    if (isUnreadable) {
        refuse_unreadable(client);
        return;
    }
    if (check == LoginThrottle::Proof::Gone) {
        client.hang_up();
        return;
    }
    if (check == LoginThrottle::Proof::Busy) {
        client.sendmsg(command.code + kUnknownCommandOffset, "TOO_MANY_PROOFS");
        return;
    }
    if (check == LoginThrottle::Proof::Wrong) {
        server.event(EventKind::Login, "\"LOGIN-REFUSED\",%05lu,%06lu,%s", user.classNumber, user.id,
                     whereabouts(client, claim.clientName));
        client.sendmsg(command.code + kUnknownCommandOffset, "WRONG_PASSWORD");
        return;
    }
    const bool isOwn = check == LoginThrottle::Proof::Own;
    // The password went while the member was named: as at 010, a teacher without one gets in only on the server's PC.
    if (isOwn && stored.empty() && user.teacher && !isOwnPc) {
        client.set_named({});
        client.sendmsg(command.code + kPasswordUnsetOffset, "PASSWORD_UNSET");
        return;
    }
    if (isOwn && !stored.empty() && !isOwnPc) {
        server.knownPlaces.remember(member, address, claim.clientName, server.clock.Now());
    }
    UserPtr provenBy = isOwn ? (stored.empty() ? nullptr : claim.user) : nullptr;
    for (const VouchingTeacher& teacher : teachers) {
        if (!isOwn && !provenBy && teacher.stored == provedWith) {
            provenBy = teacher.member;
        }
    }

    std::unique_lock guard(server.session_list_lock);
    // A reload while the proof waited its turn replaced the record; the new one is the member now.
    LoggedInUser login = claim;
    login.user = server.roster.find_user_by_id(user.id);
    if (!login.user) {
        client.set_named({});
        client.sendmsg(command.code + kLoginPleaseOffset, "LOGIN_PLEASE");
        return;
    }
    session* holder = holder_of(client, guard, *login.user);
    const std::int32_t reportedClass = reported_class(server, *login.user);
    if (holder && holder != &client) {
        refuse_second_login(client, *login.user, reportedClass);
        return;
    }
    // Anyone can give an empty password: it logs in, as 010 does, but proves nothing.
    login.passwordProven = claim.passwordProven || !isOwn || !stored.empty();
    if (provenBy) {
        login.provenBy = provenBy;
    }
    log_in(client, guard, std::move(login), holder == &client, reportedClass);
}

void kill_user(session& client, const Command& command) {
    const std::lock_guard guard(client.server.session_list_lock);
    const UserPtr user = user_in_seat(client.server.roster, command);
    session* victim = user ? session_of(client.server, *user) : nullptr;
    if (!victim) {
        client.sendmsg(kReplyRefused, "NO_USER");
        return;
    }
    victim->connection().killsocket();
    client.send_ok();
}

void setclass(session& client, const Command& command) {
    client.send_ok();
    if (!client.is_teacher()) {
        return;
    }
    const std::int32_t given = command.number(1);
    WriteClassInCharge(client.home_folder(), given).Ignore();
    take_charge(client, class_value_of(given));
}

/// Only a session that proved the password may change it, unless the member has none; and a teacher's first password
/// only from the server's own PC, or anyone who named the teacher could choose it.
void setpass(session& client, const Command& command) {
    Server& server = client.server;
    const std::optional<PasswordEntry> entry = password_entry(server, client.user());
    if (!entry) {
        refuse_unreadable(client);
        return;
    }
    if (!client.login().passwordProven && entry->HasPassword()) {
        client.sendmsg(command.code + kLoginPleaseOffset, "PASSWORD_PLEASE");
        return;
    }
    if (client.is_teacher() && !entry->HasPassword() && !client.connection().from_own_pc()) {
        client.sendmsg(command.code + kPasswordUnsetOffset, "PASSWORD_UNSET");
        return;
    }
    server.make_folder(client.home_folder(), Sharing::Group);
    if (!WriteStoredPassword(client.home_folder(), command.text)) {
        client.sendmsg(kReplyRefused, "NO_PASS");
        return;
    }
    client.send_ok();
    const user_record& user = client.user();
    const UserPtr prover = entry->HasPassword() ? client.login().provenBy : nullptr;
    server.event(EventKind::Login, "\"PASSWORD\",%05lu,%06lu,%s,%05lu,%06lu", user.classNumber, user.id,
                 whereabouts(client, client.login().clientName), prover ? prover->classNumber : 0,
                 prover ? prover->id : 0);
}

/// Tells only whether there is a password; the stored text never leaves the server.
void getpass(session& client, const Command& /*command*/) {
    const std::optional<PasswordEntry> entry = password_entry(client.server, client.user());
    if (!entry) {
        refuse_unreadable(client);
    } else if (!entry->HasPassword()) {
        client.sendmsg(kReplyRefused, "NO_PASS");
    } else {
        client.send_ok();
    }
}

void newmail_check(session& client, const Command& /*command*/) {
    if (client.user().unreadMail == 0) {
        client.sendmsg(kReplyRefused, "NO-MAIL");
        return;
    }
    client.sendmsg(kReplyNotice, "NEW-MAIL");
    client.send_ok();
}

}  // namespace

void add_login_commands(CommandTable& table) {
    table.add(CommandCode::Connect, with_options(connect, LoginBy::ClassNumber));
    table.add(CommandCode::Challenge, challenge);
    table.add(CommandCode::Proof, prove);
    table.add(CommandCode::KillUser, kill_user);
    table.add(CommandCode::Login, with_options(connect, LoginBy::UserId));
    table.add(CommandCode::SetClass, setclass);
    table.add(CommandCode::SetPass, setpass);
    table.add(CommandCode::GetPass, getpass);
    table.add(CommandCode::NewmailCheck, newmail_check);
}

void resume_login(session& client, LoggedInUser login) {
    login.user = client.server.roster.find_user_by_id(login.user->id);
    // A reset lets others log in while it waits, the same member among them.
    if (!login.user || session_of(client.server, *login.user)) {
        user_class_tls = 0;
        return;
    }
    client.set_login(std::move(login));
    welcome(client, reported_class(client.server, client.user()));
}

}  // namespace kuralim::server
