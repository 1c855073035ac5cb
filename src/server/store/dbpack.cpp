#include "server/store/dbpack.h"

#include "base/files.h"
#include "formats/shared_folders.h"
#include "server/core/run_bits.h"

namespace kuralim::server {
namespace {

constexpr size_t kMaxDatabasesPerPass = 256;

/// "2026/12/26 10:00:00"
std::optional<Day> parse_deletion_day(const Sjis& text) {
    const std::vector<Sjis> fields = copy_word(text).Split('/');
    if (fields.size() != 3) {
        return std::nullopt;
    }
    const auto year = fields[0].ParseInt();
    const auto month = fields[1].ParseInt();
    const auto day = fields[2].ParseInt();
    return year && month && day ? day_of_stamp(Format("%04d%02d%02d", *year, *month, *day)) : std::nullopt;
}

/// The log folder may be one that holds other things too; only logs and the gateway's kept mail are ours.
bool is_log_file(const FileInfo& file) {
    return file.path.HasExtension(".LOG") || file.path.HasExtension(".HDR") || file.path.HasExtension(".NTD") ||
           file.path.HasExtension(".Q");
}

/// A file below the shared folders, whose name a pupil may have chosen, as the journal shows it.
Sjis shown(const Path& file) {
    return Sjis::FromUtf8(ShownSafely(file.Utf8()));
}

}  // namespace

void dbpack::dbpack_thread() {
    while (!m_server.stop_flag.WaitFor(time_to_next_pass())) {
        run_pass(Pass::Daily);
    }
}

std::optional<std::chrono::minutes> dbpack::Time(const Sjis& section, const Sjis& key) const {
    const Sjis text = m_server.config.file.Get(section, key);
    trace("dbpack::Time %s(%s)=%s\n", section, key, text);
    if (!text.Mid(0, 1).IsDigits()) {
        return std::nullopt;
    }
    return std::chrono::hours(text.ToInt()) + std::chrono::minutes(text.After(":").ToInt());
}

std::chrono::seconds dbpack::time_to_next_pass() const {
    using namespace std::chrono;
    const LocalTime now = m_server.clock.LocalNow();
    const seconds sinceMidnight = hours(now.hour) + minutes(now.minute) + seconds(now.second);
    const seconds wait = (Time("System", "DeleteTime").value_or(0min) - sinceMidnight) % 24h;
    return wait > 0s ? wait : wait + 24h;
}

void dbpack::run_pass(Pass pass) {
    const Event& stop = m_server.stop_flag;
    console_line("Start Pack");
    std::unique_lock barrier(m_server.session_list_lock);
    m_server.event(EventKind::Database, "\"Server\",\"Ver%s\"", kServerVersion);
    m_server.event(EventKind::Database, "\"DBPACK\",\"Start\"");
    while (!stop.IsSet() && is_anybody_logged_in()) {
        barrier.unlock();
        stop.WaitFor(busyPause);
        barrier.lock();
    }
    if (!stop.IsSet()) {
        dbpack_databases(pass);
    }
    if (!stop.IsSet()) {
        dbpack_run();
    }
    if (stop.IsSet()) {
        return;
    }
    m_services.hold_scan();
    console_line("End Pack");
    m_server.event(EventKind::Database, "\"DBPACK\",\"End\"");
    const LocalTime now = m_server.clock.LocalNow();
    console_line(Format("HH:MM:SS=%02d:%02d:%02d", now.hour, now.minute, now.second));
}

bool dbpack::is_anybody_logged_in() {
    const std::vector<LoggedInUser> logins = m_server.logged_in_users();
    for (const LoggedInUser& login : logins) {
        console_line(Format("User=%05lu %s", login.user->id, login.user->name));
    }
    // The caller of a reset may be changing the files that the pass would write.
    return !logins.empty() || m_server.resets_waiting > 0;
}

void dbpack::dbpack_databases(Pass pass) {
    const std::lock_guard guard(m_registry.db_lock);
    for (const auto& [group, database] : m_registry.databases()) {
        const bool wasUnclean = database->take_unclean_flag();
        if (wasUnclean) {
            m_server.event(EventKind::Database, "\"DBPACK\",\"%sが前回クローズされませんでした\"",
                           database->group().short_name());
        }
        if (!database->db_recover()) {
            continue;
        }
        database->purge_deleted();
        if (pass == Pass::Daily || wasUnclean) {
            database->db_recover(Recovery::Repair);
            database->reopen_and_save();
        }
        database->close_and_save();
    }
}

void dbpack::dbpack_run() {
    const std::lock_guard guard(m_server.reset_lock);
    m_services.dbpack_boards();
    dbpack_logs();
    m_services.dbpack_mail();
    dbpack_databases_files();
    dbpack_shared_modes();
    m_services.dbpack_minna_announce();
    m_services.dbpack_minna_expire();
}

std::optional<Day> dbpack::cut_off(const Sjis& section) const {
    return cut_off_day(m_server.clock, m_server.config.file.GetInt(section, "HoldDates", -1));
}

void dbpack::dbpack_logs() {
    const std::optional<Day> cutOff = cut_off("Syslog");
    if (!cutOff || m_server.config.file.Get("Syslog", "Logdir").empty()) {
        return;
    }
    for (const FileInfo& file : ListFiles(m_server.config.logDir)) {
        if (!is_log_file(file)) {
            continue;
        }
        const LocalTime written = LocalTime::FromTime(file.modified);
        trace("dbpack::Date(Syslog)=%d/%d/%d\n", written.year, written.month, written.day);
        if (day_of_time(file.modified) <= *cutOff) {
            trace("dbpack::DeleteFile(Syslog)=%s\n", file.path);
            RemoveFile(file.path).Ignore();
        }
    }
}

void dbpack::dbpack_shared_modes() {
    for (const BitsTaken& each : take_run_bits(FindSharedFolders(m_server.config.programFolder), m_server.stop_flag)) {
        const Sjis file = shown(each.file);
        if (each.before == 0) {
            console_error(
                Format("%s の中を見ることができません：実行できるファイルが残っているかもしれません。", file));
            m_server.event(EventKind::Server, "\"DBPACK\",\"Unseen\",\"%s\"", file);
            continue;
        }
        console_error(Format("%s から set-uid、set-gid と実行の許可を外しました（%04o → %04o）。", file, each.before,
                             each.after));
        m_server.event(EventKind::Server, "\"DBPACK\",\"Mode\",\"%s\",\"%04o\",\"%04o\"", file, each.before,
                       each.after);
    }
}

void dbpack::dbpack_databases_files() {
    const std::optional<Day> cutOff = cut_off("DB");
    if (!cutOff) {
        return;
    }
    const std::lock_guard guard(m_registry.db_lock);
    const auto directory = Profile(DatabaseDirectoryFile(m_server.config.kuralimPath)).Read();
    std::vector<int> groups;
    std::vector<Sjis> shortNames;
    for (const auto& [group, database] : m_registry.databases()) {
        const auto marked = parse_deletion_day(directory->Get(DatabaseSection(group), "DeleteTime"));
        if (database->group().tags.Get("DELF").StartsWith("1") && marked && *marked <= *cutOff &&
            groups.size() < kMaxDatabasesPerPass) {
            groups.push_back(group);
            shortNames.push_back(database->group().short_name());
        }
    }
    if (groups.empty()) {
        return;
    }
    forget_in_homes(shortNames);
    for (size_t i = 0; i < groups.size(); ++i) {
        if (m_registry.remove(groups[i])) {
            RemoveDir(DatabaseFolder(m_server.config.kuralimPath, shortNames[i]));
            RemoveDir(DatabaseFolder(m_server.config.networkPath, shortNames[i]));
            trace("dbpack::Delete DATABASE.INI [%s] section.\n", DatabaseSection(groups[i]));
        }
    }
}

/// Drops every user's bookmarks and last visit.
void dbpack::forget_in_homes(const std::vector<Sjis>& shortNames) {
    const auto forget = [&](const Path& file, const std::function<void(IniText&, const Sjis&)>& remove) {
        const auto removeAll = [&](IniText& ini) {
            for (const Sjis& shortName : shortNames) {
                remove(ini, shortName);
            }
        };
        if (IsFile(file)) {
            Profile(file).Change(removeAll).Ignore();
        }
    };
    for (const UserPtr& user : m_server.roster.users()) {
        const Path home = m_server.config.home_folder(user->id);
        forget(home / "DATABASE.LST", [](IniText& ini, const Sjis& name) { ini.RemoveSection(name); });
        forget(home / "CONTEXT.INI", [](IniText& ini, const Sjis& name) { ini.Remove("DB", name); });
    }
}

/// Follows no link: a link is removed like a file.
void dbpack::RemoveDir(const Path& folder) {
    const std::optional<FileInfo> info = Inspect(folder);
    if (info && info->isFolder && !info->isLink) {
        for (const FileInfo& entry : ListFolder(folder).ValueOr({})) {
            if (entry.isFolder && !entry.isLink) {
                RemoveDir(entry.path);
                continue;
            }
            trace("dbpack::Delete %s\n", entry.path);
            if (!RemoveFile(entry.path)) {
                console_error(Format("ファイル %s が削除できません", shown(entry.path)));
            }
        }
    }
    trace("dbpack::RemoveDir %s\n", folder);
    // Listings leave out the temporary files of uploads that a crash cut short.
    if (!RemoveTree(folder)) {
        console_error(Format("ディレクトリィ %s が削除できません", shown(folder)));
    }
}

}  // namespace kuralim::server
