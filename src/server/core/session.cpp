#include "server/core/session.h"

#include <algorithm>
#include <new>

#include "base/socket.h"
#include "formats/password_proof.h"
#include "formats/server_reply.h"

namespace kuralim::server {
namespace {

constexpr int kSetPassword = static_cast<int>(CommandCode::SetPass);
constexpr int kProof = static_cast<int>(CommandCode::Proof);
constexpr char kHiddenPassword[] = "**********";

constexpr std::size_t kMaxReplyText = 1453;
constexpr std::size_t kFileFrameSize = 1458;
constexpr std::size_t kFileChunkSize = kFileFrameSize * 128;

/// At least three digits. Every reply needs it, so it does without Format.
Sjis code_text(int code) {
    return Sjis::Repeat('0', code < 10 ? 2 : code < 100 ? 1 : 0) + Sjis::Number(code);
}

}  // namespace

session::session(Server& shared, std::unique_ptr<Connection> connection)
    : server(shared), m_connection(std::move(connection)) {
    const std::lock_guard guard(server.session_list_lock);
    server.sessions.push_front(this);
}

session::~session() {
    const std::lock_guard guard(server.session_list_lock);
    server.sessions.remove(this);
}

void session::run(const CommandTable& commands) {
    std::optional<Command> command;
    try {
        command = recvmsg();
        if (!command || command->code == Command::kNoCode) {
            server.debug(Trace::Session, LogLevel::Flow, "mainloop::Session Close");
            return;
        }
        while (command && dispatch(commands, *command)) {
            command = recvmsg();
        }
    } catch (const std::bad_alloc&) {
        // What every session shares is left whole by a lack of memory, or ends the server where it could not be; so
        // only this client is let go, as if its connection were lost, and the others are served. Any other throw is a
        // fault that ends the server.
        hang_up();
        note_short_of_memory(command ? command->code : Command::kNoCode);
    }
    // The reply to a logout is still queued, so the user can log in again as soon as it arrives.
    session_end();
}

void session::note_short_of_memory(int code) noexcept {
    try {
        const Sjis member = is_logged_in() ? Format(" %06lu", user().id) : Sjis();
        console_error(Format("ERROR: %s%s: command %03d ran out of memory; the connection is closed",
                             m_connection->peer_address(), member, std::max(code, 0)));
    } catch (const std::bad_alloc&) {
        // Too short of memory even to tell of it: the connection ends all the same.
    }
}

bool session::dispatch(const CommandTable& commands, const Command& command) {
    {
        // A reset and the nightly maintenance hold every session here.
        const std::lock_guard barrier(server.session_list_lock);
    }
    if (server.stop_flag.IsSet()) {
        return false;
    }
    const CommandInfo* row = FindCommand(command.code);
    const bool forOthers = row && row->caller == Caller::ServerPcOrCheckedTeacher;
    const Handler* handler = row ? commands.find(command.code) : nullptr;
    // Above the login's numbers even one without a row waits for a login: a stranger learns none of them exists.
    const bool kept = row ? !may_call(row->caller) : command.code > kLastNumberBeforeLogin && !is_logged_in();
    if (kept) {
        if (forOthers) {
            note_for_others(command, false);
        }
        // A stranger learns no more than before a login.
        sendmsg(RefusalCode(command.code), "LOGIN_PLEASE");
    } else if (server.disk_full_flag) {
        sendmsg(kReplyDiskFull, "Not Available Disk");
    } else if (command.code == static_cast<int>(CommandCode::Logout)) {
        send_ok();
        return false;
    } else if (handler) {
        if (forOthers) {
            note_for_others(command, true);
        }
        (*handler)(*this, command);
    } else {
        sendmsg(command.code + kUnknownCommandOffset, "NO");
    }
    return true;
}

bool session::may_call(Caller caller) const {
    switch (caller) {
    case Caller::Anyone: return true;
    case Caller::Member: return is_logged_in();
    case Caller::ServerPcOrCheckedTeacher:
        return m_connection->from_own_pc() || (is_teacher() && login().passwordProven);
    }
    return false;
}

Sjis session::pc_name() const {
    if (is_logged_in()) {
        return m_login.clientName;
    }
    return m_connection->from_own_pc() ? HostName() : Sjis();
}

void session::note_for_others(const Command& command, bool taken) {
    const Sjis& address = m_connection->peer_address();
    // The name comes from the client; a quote in it must not end the field early.
    const Sjis name = pc_name().Replaced("\"", "\"\"");
    if (taken) {
        server.event(EventKind::Server, "\"ADMIN\",%03d,\"OK\",\"%s\",\"%s\"", command.code, name, address);
    } else if (const std::optional<std::uint32_t> times = server.refusals.pass(
                   "ADMIN", Format("%s %03d %05lu", address, command.code, user_class_tls), server.clock.Now())) {
        server.event(EventKind::Server, "\"ADMIN\",%03d,\"NO\",\"%s\",\"%s\",%u", command.code, name, address, *times);
    }
}

void session::note_unreadable(const Sjis& line) {
    // Anyone may send such lines, a stranger too: as with refusals, repeats from the same address and user within the
    // window are held back and counted into the next line, so that nobody can fill the journal.
    const std::optional<std::uint32_t> times = server.refusals.pass(
        "???", Format("%s %05lu", m_connection->peer_address(), user_class_tls), server.clock.Now());
    if (!times) {
        return;
    }
    // Nor steer the terminal that shows it.
    std::string shown = line.Raw();
    std::replace_if(
        shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) < ' ' || c == '\x7f'; }, '.');
    console_error(Format("ERROR:???%s?[%d)%s", Sjis::FromBytes(shown), line.size(),
                         *times > 1 ? Format(" (%u held back)", *times - 1) : Sjis()));
}

void session::set_login(LoggedInUser login) {
    m_login = std::move(login);
    m_named = {};
    user_class_tls = user().classNumber;
    // Tests stand a session without a connection in for a member who is on.
    if (m_connection) {
        m_connection->set_logged_in(true, server.clock.Now());
    }
}

Sjis session::new_challenge() {
    m_challenge = NewChallenge();
    return m_challenge;
}

void session::release_user() {
    if (!is_logged_in()) {
        return;
    }
    for (Service* service : server.services) {
        try {
            service->user_leaves(*this);
        } catch (const std::bad_alloc&) {
            // What it would have saved is lost, as at a kill; the user still leaves, or could never log in again.
        }
    }
    m_states.clear();
    const std::lock_guard guard(server.session_list_lock);
    m_login = {};
    if (m_connection) {
        m_connection->set_logged_in(false, server.clock.Now());
    }
    server.userLeft.notify_all();
}

void session::session_end() {
    const UserPtr leaving = m_login.user;
    release_user();
    if (leaving && leaving->id != 0) {
        try {
            server.event(EventKind::Login, "\"LOGOUT\",%05lu,%06lu", leaving->classNumber, leaving->id);
        } catch (const std::bad_alloc&) {
            // Called as the session ends, on its thread's way out.
        }
    }
    user_class_tls = 0;
}

std::optional<Command> session::recvmsg(std::optional<std::chrono::milliseconds> limit) {
    const std::optional<Sjis> line = m_connection->readcmd(limit);
    if (!line || IsEndOfData(line->View())) {
        return std::nullopt;
    }
    Command command = Command::parse(*line);
    if (server.debugLog.enabled(Trace::Command, LogLevel::Flow) ||
        server.debugLog.enabled(Trace::Socket, LogLevel::Detail)) {
        const Sjis shown = command.code == kSetPassword ? Format("%03d SETPASS %s", kSetPassword, kHiddenPassword)
                           : command.code == kProof     ? Format("%03d PROOF %s", kProof, kHiddenPassword)
                                                        : line->Mid(0, line->FindAnyOf("\r\n"));
        server.debug(Trace::Socket, LogLevel::Detail, "socket::readcmd DATA=%s", shown);
        server.debug(Trace::Command, LogLevel::Flow, "recvmsg::>>> '%0.512s'", shown);
    }
    if (command.code == Command::kNoCode) {
        server.debug(Trace::Command, LogLevel::Flow, "recvmsg::ReadError");
        note_unreadable(command.text);
    }
    return command;
}

std::optional<Sjis> session::read_text() {
    const std::optional<ByteView> frame = m_connection->readdata();
    if (!frame || frame->empty()) {
        return std::nullopt;
    }
    // Records come this way, and a zero byte inside a value must not end one.
    return Sjis::FromBytes(*frame);
}

bool session::receive_file(FileReplacement& file) {
    if (!receive_frames(file)) {
        return false;
    }
    file.Sync().Ignore();
    return true;
}

bool session::receive_frames(FileReplacement& file) {
    Bytes chunk;
    while (const std::optional<ByteView> frame = m_connection->readdata()) {
        const bool isEnd = IsEndOfData(*frame);
        if (!isEnd) {
            ByteWriter(chunk).Put(*frame);
        }
        if (isEnd || chunk.size() >= kFileChunkSize) {
            file.Write(chunk).Ignore();
            chunk.clear();
        }
        if (isEnd) {
            return true;
        }
    }
    return false;
}

bool session::receive_file(FileReplacement& file, Trace category, const Sjis& handler, bool sync) {
    server.debug(category, LogLevel::Detail, "%s::送信開始 filename=%s", handler, file.TemporaryPath());
    server.debug(category, LogLevel::Data, ">>> ...");
    if (!(sync ? receive_file(file) : receive_frames(file))) {
        return false;
    }
    server.debug(category, LogLevel::Data, ">>> +++");
    server.debug(category, LogLevel::Detail, "%s::送信終了", handler);
    return true;
}

void session::send_line(const Sjis& line, const Sjis& shown) {
    m_connection->writecmd(line + "\r\n");
    server.debug(Trace::Socket, LogLevel::Detail, "socket::writecmd DATA=%s", shown);
    server.debug(Trace::Command, LogLevel::Flow, "sendmsg::<<< '%0.512s'", shown);
}

void session::sendmsg(int code, const Sjis& text) {
    const Sjis line = code_text(code) + ' ' + text.Left(kMaxReplyText);
    send_line(line, line);
}

void session::send_ok() {
    m_connection->writecmd("030 OK\n");
    server.debug(Trace::Command, LogLevel::Flow, "ok::<<< 'ok'");
}

void session::reply_ok_count(std::uint32_t count) {
    sendmsg(kReplyOk, OkCountText(server.clock.Now(), count));
}

void session::reply_ok_count2(std::uint32_t first, std::uint32_t second) {
    sendmsg(kReplyOk, OkCountsText(server.clock.Now(), first, second));
}

void session::reply_ok_text(const Sjis& text, std::uint32_t count) {
    sendmsg(kReplyOk, OkStampedCountText(server.clock.Now(), text, count));
}

void session::write_record(const TaggedRecord& record) {
    if (const std::optional<Sjis> text = server.build_record(record, kMaxFramePayload)) {
        writedata(*text);
    }
}

void session::SendEOF() {
    m_connection->writedata(AsBytes(kEndOfData), true);
    server.debug(Trace::Command, LogLevel::Flow, "SendEOF::<<< '+++'");
}

void session::send_list(const std::vector<Sjis>& lines) {
    send_ok();
    for (const Sjis& line : lines) {
        writedata(line);
    }
    SendEOF();
}

void session::send_contents(ByteView contents) {
    m_connection->write_file(contents, kFileFrameSize);
    SendEOF();
}

void session::send_contents(const File& file) {
    for (std::uint64_t offset = 0;; offset += kFileChunkSize) {
        const Result<Bytes> chunk = file.Read(offset, kFileChunkSize);
        if (!chunk) {
            hang_up();
            return;
        }
        if (chunk->size() < kFileChunkSize) {
            send_contents(*chunk);
            return;
        }
        m_connection->write_file(*chunk, kFileFrameSize);
    }
}

}  // namespace kuralim::server
