#pragma once

#include <list>
#include <thread>
#include <vector>

#include "server/core/connection.h"
#include "server/core/server.h"
#include "server/databases/database_service.h"
#include "server/services/address_book/address_book_service.h"
#include "server/services/boards/board_service.h"
#include "server/services/internet/gateway_scheduler.h"
#include "server/services/mail/held_mail.h"
#include "server/services/mail/mail_service.h"
#include "server/store/dbpack.h"

namespace kuralim::server {

/// The whole server: puts the services together, starts them, serves the clients and stops.
class Host {
public:
    explicit Host(const Clock& clock = SystemClock(), LoginThrottle::Timing guessing = {});
    ~Host();

    /// Loads the school whose NOTESYS.INI lies in `programFolder`, listens, and starts the background threads.
    /// False, after a message to the administrator, when it cannot.
    bool start(const Path& programFolder);
    /// Accepts clients until a stop is requested. False when the stop came from a failure.
    bool serve();
    /// From any thread, at any time.
    void request_stop();
    /// Serves a client of this process on the calling thread until it leaves, as a session thread serves one that
    /// connected.
    void serve_in_process(FrameChannel::Peer peer, const Sjis& peerAddress);

    std::uint16_t port() const { return m_connections.port(); }
    const CommandTable& commands() const { return m_commands; }

private:
    struct SessionThread {
        std::thread thread;
        std::atomic<bool> finished = false;
    };
    enum class ResetKind { AtOnce, OnSecondLine };

    ServiceUpkeep upkeep();
    std::optional<Fatal> load_config(const Path& programFolder);
    std::optional<Fatal> load_school();
    void unload_school();
    void exec_proc_start();
    void make_home_folders();
    /// False where one cannot start.
    bool start_background_threads();
    void end_silent_connections();
    void start_session(std::unique_ptr<Connection> connection);
    /// A session's thread: one that finds no memory to begin turns its client away, as where no thread is to be had.
    void serve_session(std::unique_ptr<Connection> connection);
    void reset(session& client, ResetKind kind);
    void fail(const Fatal& fatal);

    Server m_server;
    Spool m_spool{m_server};
    Mailboxes m_mailboxes{m_server};
    Boards m_boards{m_server, m_spool};
    SharedBook m_sharedBook{m_server, m_spool};
    DirectoryService m_directory{m_server, m_spool, m_sharedBook};
    MailImport m_import{m_server, m_spool, m_mailboxes, m_boards, m_directory};
    HeldMail m_heldMail{m_server, m_spool, m_mailboxes, m_import};
    gw_scheduler m_gateway{m_server, m_spool};

    MailService m_mailService{m_mailboxes, m_spool};
    BoardService m_boardService{m_boards};
    AddressBookService m_addressBooks{m_sharedBook, m_directory};
    ConnectionTable m_connections{m_server.debugLog};
    DatabaseService m_databases{m_server};
    dbpack m_maintenance{m_server, m_databases.registry(), upkeep()};
    CommandTable m_commands;
    std::list<SessionThread> m_sessionThreads;
    std::vector<std::thread> m_backgroundThreads;
    std::atomic<bool> m_failed = false;
};

}  // namespace kuralim::server
