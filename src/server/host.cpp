#include "server/host.h"

#include <sys/stat.h>

#include <functional>
#include <new>
#include <set>
#include <system_error>

#include "base/beneath.h"
#include "base/files.h"
#include "base/process.h"
#include "formats/roster_file.h"
#include "server/core/commands.h"
#include "server/core/disk_watch.h"
#include "server/core/session.h"
#include "server/core/stray_files.h"

namespace kuralim::server {
namespace {

constexpr char kEveryEvent[] = "ALL:1";
/// Under KuralimPath, which the classroom PCs do not reach.
constexpr char kKnownPlacesFileName[] = "LOGINPCS.TXT";
/// How long the caller of 004 may take for its second line (docs/protocol.md).
constexpr std::chrono::seconds kResetAnswerLimit(5);

std::optional<Fatal> check_clock(const Clock& clock) {
    // A time that cannot be converted comes back as the start of 1970, and so does a clock that has lost its battery.
    if (const LocalTime now = clock.LocalNow(); now.IsValid() && now.year > LocalTime().year) {
        return std::nullopt;
    }
    return Fatal{
        "サーバに設定されている時刻が正しくありません。\nこの状態で動作させると不具合が生じますので、\n"
        "クラリムサーバの起動を中止します。\nディスプレイの右下に表示されている時刻を、\n"
        "ダブルクリックして正しい時刻を設定して下さい。\nそしてその後で、クラリムサーバを起動して下さい。"};
}

void make_data_folders(Server& server, const Path& root) {
    for (const Path& name : {Path("MAIL"), Path("BBS"), Path("DB")}) {
        server.make_folder(root / name);
    }
}

/// A connection that has not logged in by then is closed: the client opens it before the pupil picks a seat and types
/// the password, which a young pupil may take a while over (docs/protocol.md).
constexpr std::chrono::minutes kLoginTimeLimit(3);

void log_flush_thread(Server& server) {
    while (!server.stop_flag.WaitFor(std::chrono::minutes(1))) {
        server.eventLog.flush();
        server.debugLog.flush();
    }
}

/// Runs a background thread's work until the stop. Where it runs out of memory, that is told and it starts again a
/// minute on, instead of ending the server and every session with it.
void keep_going(Server& server, const char* name, const std::function<void()>& work) {
    constexpr std::chrono::minutes kPauseAfterThrow(1);
    do {
        try {
            work();
            return;
        } catch (const std::bad_alloc&) {
            try {
                console_error(Format("ERROR: %s ran out of memory; it starts again in a minute", Sjis::FromUtf8(name)));
            } catch (const std::bad_alloc&) {
                // Too short of memory even to tell of it.
            }
        }
    } while (!server.stop_flag.WaitFor(kPauseAfterThrow));
}

}  // namespace

Host::Host(const Clock& clock, LoginThrottle::Timing guessing) : m_server(clock, guessing) {
    m_server.services = {&m_mailService, &m_boardService, &m_addressBooks, &m_databases};
    for (Service* service : m_server.services) {
        service->add_commands(m_commands);
    }
    add_login_commands(m_commands);
    add_school_commands(m_commands);
    add_monitor_commands(m_commands);
    add_file_commands(m_commands);
    m_commands.add(CommandCode::Reset,
                   [this](session& client, const Command&) { reset(client, ResetKind::OnSecondLine); });
    m_commands.add(CommandCode::ResetFile,
                   [this](session& client, const Command&) { reset(client, ResetKind::AtOnce); });
    m_commands.add(CommandCode::MailImport, [this](session&, const Command&) { m_import.mail_import(); });
}

Host::~Host() {
    request_stop();
    for (SessionThread& each : m_sessionThreads) {
        each.thread.join();
    }
    for (std::thread& thread : m_backgroundThreads) {
        thread.join();
    }
    // A stop short of memory still ends as a stop: what a step cannot write for lack of it is lost as at a kill, and
    // the others are done.
    const auto bestEffort = [](const std::function<void()>& step) {
        try {
            step();
        } catch (const std::bad_alloc&) {
        }
    };
    // A place that a full disk kept out of the file would be forgotten by the next start.
    bestEffort([this] { m_server.knownPlaces.write_pending(); });
    for (Service* service : m_server.services) {
        bestEffort([service] { service->unload(); });
    }
    bestEffort([this] { m_server.event(EventKind::Server, "\"END\""); });
    m_server.eventLog.flush();
    bestEffort([] { console_error("Kuralim終了\n"); });
    OnRefusedFile([](const std::string& words) { console_error(Sjis::FromUtf8(ShownSafely(words))); });
}

ServiceUpkeep Host::upkeep() {
    return {.dbpack_boards = [this] { m_boards.dbpack_boards(); },
            .dbpack_mail = [this] { m_mailboxes.dbpack_mail(); },
            .dbpack_minna_announce = [this] { m_sharedBook.dbpack_minna_announce(); },
            .dbpack_minna_expire = [this] { m_sharedBook.dbpack_minna_expire(); },
            .hold_scan = [this] { m_heldMail.hold_scan(); }};
}

bool Host::start(const Path& programFolder) {
    const auto failShortOfMemory = [this] {
        fail(Fatal{"メモリーが足りないため、クラリムサーバを起動できません。\nKuralimを終了いたします。"});
    };
    try {
        if (const std::optional<Fatal> fatal = load_config(programFolder)) {
            fail(*fatal);
            return false;
        }
        // Before the first client is served, because a login would put the pass off.
        m_maintenance.run_pass(dbpack::Pass::AfterStart);
        if (!start_background_threads()) {
            failShortOfMemory();
            return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        // A school too large for the memory ends the start as a failed one, not by a throw out of the server's thread.
    }
    try {
        failShortOfMemory();
    } catch (const std::bad_alloc&) {
        // Too short of memory even to tell of it.
        m_failed = true;
        request_stop();
    }
    return false;
}

std::optional<Fatal> Host::load_config(const Path& programFolder) {
    const Config& config = m_server.config;
    if (auto fatal = check_clock(m_server.clock)) {
        return fatal;
    }
    console_line(Format("KRHOST Ver%s (kuralim %s)", kServerVersion, KURALIM_VERSION));
    if (auto fatal = m_server.config.load(programFolder)) {
        return fatal;
    }
    // Every classroom account writes these, so nothing read there may lead elsewhere.
    SetSharedFolders({config.networkPath, config.noteDataPath});
    // A pupil may place a link in the shared folders and ask for it again and again: once a minute for each file.
    OnRefusedFile([this](const std::string& words) {
        // The words name a file that a pupil may have named.
        const Sjis said = Sjis::FromUtf8(ShownSafely(words));
        if (const std::optional<std::uint32_t> times = m_server.refusals.pass("FILE", said, m_server.clock.Now())) {
            console_error(said + (*times > 1 ? Format("（前の知らせのあと %u 回）", *times) : Sjis()));
        }
    });
    for (const Sjis& problem : config.problems()) {
        console_error(problem);
    }
    m_server.debugLog.set_prefix("debug");
    if (const Sjis levels = config.file.Get("System", "Debug"); !levels.empty()) {
        m_server.debugLog.open(config.logDir, levels);
    }
    if (const std::optional<DiskShortage> shortage = check_disks(m_server)) {
        print_shortage(*shortage, true);
        return Fatal{shortage->message()};
    }
    // Before anything is loaded, so that a second server never touches the files of the one that is running.
    if (!m_connections.bindsocket(config.port)) {
        m_server.eventLog.open(config.logDir, kEveryEvent);
        return Fatal{
            "サーバのソケットが作成できませんでした。\n"
            "原因としてクラリムサーバが重複して起動していることが考えられます。\nKuralimを終了いたします。"};
    }
    make_data_folders(m_server, config.kuralimPath);
    make_data_folders(m_server, config.networkPath);
    m_server.knownPlaces.load(config.kuralimPath / kKnownPlacesFileName);
    if (auto fatal = load_school()) {
        return fatal;
    }
    if (auto fatal = m_gateway.gateway_schedule_load()) {
        return fatal;
    }
    m_server.eventLog.open(config.logDir, kEveryEvent);
    m_server.event(EventKind::Server, "\"START\"");
    return std::nullopt;
}

std::optional<Fatal> Host::load_school() {
    if (auto fatal = m_server.roster.roster_load(m_server.config.programFolder / kRosterFileName, m_server.debugLog)) {
        return fatal;
    }
    exec_proc_start();
    make_home_folders();
    m_server.load_lists();
    for (Service* service : m_server.services) {
        if (auto fatal = service->load()) {
            return fatal;
        }
    }
    return std::nullopt;
}

void Host::unload_school() {
    for (Service* service : m_server.services) {
        service->unload();
    }
}

void Host::exec_proc_start() {
    if (const Path program = m_server.config.file.Get("System", "ExecProc"); !program.empty()) {
        Process::Start(program).Error().Ignore();
    }
}

void Host::make_home_folders() {
    // Nearly all are there as the server spells them, which one look each tells. The folder is listed once for the
    // others, because looking for a missing name without case reads the whole folder each time.
    const std::string home = m_server.config.homePath.Native() + "/";
    std::vector<UserPtr> unseen;
    for (const UserPtr& user : m_server.roster.users()) {
        // The key is ASCII, the same in every encoding.
        struct stat about {};
        if (user->id != 0 &&
            (::stat((home + UserKey(user->id).Raw()).c_str(), &about) != 0 || !S_ISDIR(about.st_mode))) {
            unseen.push_back(user);
        }
    }
    if (unseen.empty()) {
        return;
    }
    std::set<Sjis> existing;
    for (const FileInfo& folder : ListSubfolders(m_server.config.homePath)) {
        existing.insert(folder.name.Upper());
    }
    for (const UserPtr& user : unseen) {
        if (!existing.contains(UserKey(user->id))) {
            // It holds the user's password.
            m_server.make_folder(m_server.config.home_folder(user->id), Sharing::Group);
        }
    }
}

bool Host::start_background_threads() {
    try {
        // The nightly pass packs the databases, whose files and caches a lack of memory midway would leave out of step:
        // it ends the server. The others start again, which leaves nothing that a restart would not.
        m_backgroundThreads.emplace_back([this] { m_maintenance.dbpack_thread(); });
        m_backgroundThreads.emplace_back([this] { keep_going(m_server, "import", [this] { m_import.repeat(); }); });
        m_backgroundThreads.emplace_back(
            [this] { keep_going(m_server, "disk watch", [this] { disk_watch(m_server); }); });
        m_backgroundThreads.emplace_back(
            [this] { keep_going(m_server, "stray files", [this] { stray_file_watch(m_server); }); });
        m_backgroundThreads.emplace_back(
            [this] { keep_going(m_server, "log flush", [this] { log_flush_thread(m_server); }); });
        m_backgroundThreads.emplace_back(
            [this] { keep_going(m_server, "login limit", [this] { end_silent_connections(); }); });
    } catch (const std::system_error&) {
        // No thread can start: those that did end at the stop.
        return false;
    }
    return true;
}

void Host::end_silent_connections() {
    while (!m_server.stop_flag.WaitFor(std::chrono::seconds(1))) {
        m_connections.end_without_login(m_server.clock.Now() - std::chrono::seconds(kLoginTimeLimit).count());
    }
}

bool Host::serve() {
    constexpr std::chrono::milliseconds kPauseAfterFailure(100);
    while (!m_server.stop_flag.IsSet()) {
        try {
            Result<std::unique_ptr<Connection>> connection =
                m_connections.accept(m_server.config.natUse, [this] { return m_server.clock.Now(); });
            m_sessionThreads.remove_if([](SessionThread& each) {
                if (each.finished) {
                    each.thread.join();
                }
                return !each.thread.joinable();
            });
            if (connection) {
                start_session(std::move(*connection));
                continue;
            }
        } catch (const std::bad_alloc&) {
            // The client is turned away, as where no thread is to be had, and the others are served.
        }
        // Most likely out of descriptors or memory, which only the end of some session mends.
        m_server.stop_flag.WaitFor(kPauseAfterFailure);
    }
    return !m_failed;
}

void Host::start_session(std::unique_ptr<Connection> connection) {
    SessionThread& slot = m_sessionThreads.emplace_back();
    try {
        slot.thread = std::thread([this, &slot, connection = std::move(connection)]() mutable {
            serve_session(std::move(connection));
            slot.finished = true;
        });
    } catch (const std::system_error&) {
        // No thread is to be had: this client is turned away, and the others carry on.
        m_sessionThreads.pop_back();
    }
}

void Host::serve_session(std::unique_ptr<Connection> connection) {
    std::optional<session> client;
    try {
        client.emplace(m_server, std::move(connection));
    } catch (const std::bad_alloc&) {
        // The connection closes as it goes.
    }
    if (client) {
        client->run(m_commands);
    }
}

void Host::serve_in_process(FrameChannel::Peer peer, const Sjis& peerAddress) {
    std::unique_ptr<Connection> connection;
    try {
        connection = std::make_unique<Connection>(m_server.debugLog, std::move(peer), peerAddress);
    } catch (const std::bad_alloc&) {
        // Turned away, as the accept loop turns away one that finds no memory.
        return;
    }
    serve_session(std::move(connection));
}

void Host::request_stop() {
    m_server.stop_flag.Set();
    m_connections.shut_down();
}

void Host::fail(const Fatal& fatal) {
    admin_message(fatal.message);
    if (!fatal.detail.empty()) {
        console_error(fatal.detail);
    }
    m_failed = true;
    request_stop();
}

void Host::reset(session& client, ResetKind kind) {
    const auto othersLoggedIn = [&] { return m_server.logged_in_users().size() > (client.is_logged_in() ? 1U : 0U); };
    std::unique_lock sessionsBarred(m_server.session_list_lock);
    // A reset while another waits would give back the databases that the other's caller may be changing, and could
    // later drop them under someone who has opened one.
    if (othersLoggedIn() || m_server.resets_waiting > 0) {
        client.sendmsg(kReplyRefused, "Others-Login");
        return;
    }
    std::unique_lock importBarred(m_server.reset_lock);
    // noexcept: a throw from here on, short of memory, would leave every other session a school half let go and half
    // loaded; the server ends instead.
    [&]() noexcept {
        const LoggedInUser caller = client.login();
        client.release_user();
        unload_school();
        client.send_ok();
        client.connection().flush();
        bool othersCame = false;
        if (kind == ResetKind::OnSecondLine) {
            // The caller may now change the files of the databases, which stay let go; but nobody waits for it, or a
            // silent caller would keep every pupil from logging in.
            ++m_server.resets_waiting;
            importBarred.unlock();
            sessionsBarred.unlock();
            client.recvmsg(kResetAnswerLimit);
            sessionsBarred.lock();
            importBarred.lock();
            --m_server.resets_waiting;
            othersCame = othersLoggedIn();
        }

        if (othersCame) {
            // Whoever logged in meanwhile keeps the roster, the boards and the settings of that login, which its
            // commands read without a lock; only the databases were let go, and only they come back.
            if (const std::optional<Fatal> fatal = m_databases.load()) {
                fail(*fatal);
                return;
            }
        } else {
            m_server.config.reload();
            if (const std::optional<Fatal> fatal = load_school()) {
                fail(*fatal);
                return;
            }
        }
        if (caller.user) {
            resume_login(client, caller);
        }
        importBarred.unlock();
        sessionsBarred.unlock();

        // The answer goes first: the schedule may wait a moment for its thread.
        if (kind == ResetKind::OnSecondLine) {
            if (othersCame) {
                client.sendmsg(kReplyRefused, "Others-Login");
                return;
            }
            client.send_ok();
            client.connection().flush();
        }
        if (const std::optional<Fatal> fatal = m_gateway.gateway_schedule_load()) {
            fail(*fatal);
            return;
        }
        m_server.event(EventKind::Server, kind == ResetKind::OnSecondLine ? "\"RESET2\"" : "\"RESET\"");
    }();
}

}  // namespace kuralim::server
