#include <algorithm>

#include "server/core/commands.h"
#include "server/core/session.h"

namespace kuralim::server {
namespace {

constexpr std::size_t kMaxClientName = 63;
constexpr std::size_t kMaxPassword = 63;
constexpr std::chrono::seconds kLeavingPatience(10);

enum class LoginBy { ClassNumber, UserId };

Profile password_file(const Server& server, const user_record& user) {
    // The codec is no cipher: only the school's group may read it.
    return Profile(server.config.home_folder(user.id) / "PASSWORD.TXT", Sharing::Group);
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
std::int32_t reported_class(const Server& server, const user_record& user) {
    return user.teacher ? class_value_of(password_file(server, user).GetInt("Config", "Class"))
                        : user.classValue.load();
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
    return Format("%05lu %06lu %d \"%s\" %010lu \"%s\"", user.classNumber, user.id, user.teacher, user.name, school.tel,
                  school.name);
}

void welcome(session& client, std::int32_t reportedClass) {
    take_charge(client, reportedClass);
    for (Service* service : client.server.services) {
        service->user_arrives(client);
    }
}

void connect(session& client, const Command& command, LoginBy loginBy) {
    Server& server = client.server;
    const bool byId = loginBy == LoginBy::UserId;
    UserPtr user;
    session* holder = nullptr;

    // Someone whose connection was just cut is saved and gone in a moment; that must not count as a second login.
    std::unique_lock guard(server.session_list_lock);
    server.userLeft.wait_for(guard, kLeavingPatience, [&] {
        user = byId ? user_with_id(server.roster, command) : user_in_seat(server.roster, command);
        holder = user ? session_of(server, *user) : nullptr;
        return !holder || holder == &client || !holder->connection().is_ending();
    });
    if (!user) {
        client.sendmsg(kReplyRefused, byId ? Sjis("NO_USERID") : Sjis("NO_CLASS"));
        return;
    }
    const std::int32_t reportedClass = reported_class(server, *user);
    if (holder && holder != &client) {
        client.sendmsg(kReplyFailed, Format("USER_LOGINED %s  %05lu", describe(server, *user), reportedClass));
        return;
    }

    const bool isRepeat = holder == &client;
    if (!isRepeat) {
        client.release_user();
    }
    const Sjis givenName = command.word(byId ? 2 : 4, kMaxClientName);
    client.set_login({user, isRepeat ? client.login().loginTime : server.clock.Now(),
                      givenName.empty() || server.config.ipMode ? client.connection().peer_address() : givenName});
    guard.unlock();

    welcome(client, reportedClass);
    if (user->unreadMail != 0) {
        client.sendmsg(kReplyNotice, "NEW-MAIL");
    }
    client.sendmsg(kReplyOk, Format("OK %s %05lu", describe(server, *user), reportedClass));
    if (!isRepeat) {
        server.event(EventKind::Login, "\"LOGIN\",%05lu,%06lu,%05lu", user->classNumber, user->id, reportedClass);
    }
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
    const Profile file = password_file(client.server, client.user());
    (given > 0 ? file.SetInt("Config", "Class", given) : file.Remove("Config", "Class")).Ignore();
    take_charge(client, class_value_of(given));
}

void setpass(session& client, const Command& command) {
    client.server.make_folder(client.home_folder(), Sharing::Group);
    if (password_file(client.server, client.user()).Set("Config", "PassWord", command.text.Left(kMaxPassword))) {
        client.send_ok();
    } else {
        client.sendmsg(kReplyRefused, "NO_PASS");
    }
}

void getpass(session& client, const Command& /*command*/) {
    const Sjis password = password_file(client.server, client.user()).Get("Config", "PassWord").Left(kMaxPassword);
    if (password.empty()) {
        client.sendmsg(kReplyRefused, "NO_PASS");
    } else {
        client.send_secret(kReplyOk, "OK", password);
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
    table.add(CommandCode::KillUser, kill_user);
    table.add(CommandCode::Login, with_options(connect, LoginBy::UserId));
    table.add(CommandCode::SetClass, setclass);
    table.add(CommandCode::SetPass, setpass);
    table.add(CommandCode::GetPass, getpass);
    table.add(CommandCode::NewmailCheck, newmail_check);
}

void resume_login(session& client, LoggedInUser login) {
    login.user = client.server.roster.find_user_by_id(login.user->id);
    if (!login.user) {
        user_class_tls = 0;
        return;
    }
    client.set_login(std::move(login));
    welcome(client, reported_class(client.server, client.user()));
}

}  // namespace kuralim::server
