#include "base/files.h"
#include "server/core/commands.h"
#include "server/core/disk_watch.h"
#include "server/core/session.h"

namespace kuralim::server {
namespace {

Sjis login_time_text(const LoggedInUser& login) {
    return LocalTime::FromTime(login.loginTime).Text("%m/%d %H:%M:%S");
}

void mon_loginusers(session& client, const Command& /*command*/) {
    std::vector<Sjis> lines;
    for (const LoggedInUser& login : client.server.logged_in_users()) {
        lines.push_back(Format("%s %05lu %s %s ", login_time_text(login), login.user->classNumber, login.user->name,
                               login.clientName));
    }
    client.send_list(lines);
}

void userlist(session& client, const Command& /*command*/) {
    client.send_ok();
    for (const LoggedInUser& login : client.server.logged_in_users()) {
        client.write_record({{"DATE", login_time_text(login)},
                             {"USRB", Format("%05lu", login.user->classNumber)},
                             {"NAME", login.user->name},
                             {"COMP", login.clientName}});
    }
    client.SendEOF();
}

void mon_disk(session& client, const Command& /*command*/) {
    const Config& config = client.server.config;
    std::vector<Sjis> lines = {Format("AvailableDiskSize(MB)=%d", config.availableDiskSize.load())};
    for (const WatchedDisk& disk : measure_disks(config)) {
        const Sjis root = disk.folder.Drive() != 0 ? disk.folder.Text().Left(1) + ":\\" : disk.folder.Text();
        lines.push_back(Format("%s %s %dMB", disk.key, root, disk.freeMegabytes.value_or(0)));
    }
    client.send_list(lines);
}

void mon_users(session& client, const Command& command) {
    constexpr std::size_t kClassCodeSize = 3;
    constexpr std::size_t kClassNumberSize = 5;
    const Sjis word = command.word(1);
    const bool isClass = word.size() == kClassCodeSize;
    if (!isClass && word.size() != kClassNumberSize) {
        client.sendmsg(kReplyRefused, "UnKnown");
        return;
    }
    const Roster& roster = client.server.roster;
    const std::uint32_t first = get_digits(word) * (isClass ? 100 : 1);
    const std::vector<UserPtr> users = roster.users(first, isClass ? first + 99 : first);
    // An empty class is only refused when no later class has members either.
    if (users.empty() && (!isClass || roster.users(first).empty())) {
        client.sendmsg(kReplyRefused, "No User");
        return;
    }
    std::vector<Sjis> lines;
    lines.reserve(users.size());
    for (const UserPtr& user : users) {
        lines.push_back(Format("%03d %05lu %s", user->unreadMail.load(), user->classNumber, user->name));
    }
    client.send_list(lines);
}

void reply_spool_count(session& client, const Path& folder, const Sjis& pattern) {
    const Path& spool = client.server.config.spoolPath;
    client.reply_ok_count(spool.empty() ? 0 : static_cast<std::uint32_t>(ListFiles(spool / folder, pattern).size()));
}

void mon_sendmail(session& client, const Command& /*command*/) {
    reply_spool_count(client, "SEND", "*.Q");
}

void mon_recivemail(session& client, const Command& /*command*/) {
    reply_spool_count(client, "RECEIVE/TEMP", "*.NML");
}

void mon_techer(session& client, const Command& /*command*/) {
    // The programs on the server's PC share its one address. Elsewhere the exemption would let a stranger keep any
    // number of connections open.
    if (client.connection().from_own_pc()) {
        client.connection().sensei_mode();
    }
    client.reply_ok_count(static_cast<std::uint32_t>(client.server.roster.teacher_class()));
}

/// Three lines and no "+++".
void path_get(session& client, const Command& /*command*/) {
    client.send_ok();
    client.writedata(Format("MAIL\\M%06lu\r\n", client.user().id));
    client.writedata("BBS\r\n");
    client.writedata("DB\r\n");
}

}  // namespace

void add_monitor_commands(CommandTable& table) {
    table.add(CommandCode::MonLoginusers, mon_loginusers);
    table.add(CommandCode::MonDisk, mon_disk);
    table.add(CommandCode::MonUsers, mon_users);
    table.add(CommandCode::MonSendmail, mon_sendmail);
    table.add(CommandCode::MonRecivemail, mon_recivemail);
    table.add(CommandCode::MonTecher, mon_techer);
    table.add(CommandCode::UserList, userlist);
    table.add(CommandCode::PathGet, path_get);
}

}  // namespace kuralim::server
