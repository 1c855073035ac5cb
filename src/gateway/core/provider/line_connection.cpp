#include "gateway/core/provider/line_connection.h"

#include <array>
#include <mutex>
#include <set>

#include "base/format.h"
#include "gateway/core/provider/socket_errors.h"

namespace kuralim::gateway {
namespace {

/// The open connections, for BreakOffAll.
struct OpenConnections {
    std::mutex lock;
    std::set<LineConnection*> open;
    /// Also ends a connection still being made, which is not open yet.
    ConnectBreak brokenOff;
};

OpenConnections& Connections() {
    static OpenConnections connections;
    return connections;
}

}  // namespace

void LineConnection::BreakOffAll() {
    OpenConnections& connections = Connections();
    const std::scoped_lock locked(connections.lock);
    connections.brokenOff.Set();
    for (LineConnection* connection : connections.open) {
        connection->m_stream.BreakOff();
    }
}

LineConnection::~LineConnection() {
    {
        OpenConnections& connections = Connections();
        const std::scoped_lock locked(connections.lock);
        connections.open.erase(this);
    }
    if (m_opened) {
        Log("終了");
    }
}

LineConnection::Opening LineConnection::Open(const Sjis& host, std::uint16_t port, std::chrono::milliseconds timeout) {
    m_opened = true;
    // Connected, but broken before the greeting.
    m_unreached = Format("%s:%d", host, port);
    m_timeout = timeout;
    m_host = host;
    m_port = port;
    Log("開始");
    Log(Format("接続[%s][%d]", host, port));
    Result<Socket> socket = Socket::Connect(host, port, timeout, {}, &Connections().brokenOff);
    m_broken = !socket;
    if (m_broken) {
        const bool noSocket = socket.Error().Code() == EMFILE || socket.Error().Code() == ENFILE;
        m_unreached = Format("%s:%d (%s)", host, port, ConnectErrorText(socket.Error()));
        Log(ConnectErrorText(socket.Error()));
        Log((noSocket ? Sjis("ソケットが作成できませんでした。") : Sjis("接続できませんでした。")) + " " + m_unreached);
        return noSocket ? Opening::NoSocket : Opening::NoAnswer;
    }
    socket->SetTimeout(timeout);
    OpenConnections& connections = Connections();
    const std::scoped_lock locked(connections.lock);
    m_stream = MailStream(std::move(*socket));
    if (connections.brokenOff.IsSet()) {
        m_stream.BreakOff();
    }
    connections.open.insert(this);
    return Opening::Connected;
}

bool LineConnection::StartTls() {
    if (m_broken) {
        return false;
    }
    // Whatever came before the handshake was not protected by it.
    m_received.clear();
    m_lineStart = 0;
    if (const std::optional<MailStream::TlsRefusal> refusal = m_stream.StartTls(m_host, m_timeout)) {
        RefuseTls(refusal->reason, refusal->detail);
        return false;
    }
    Log("暗号化しました。");
    return true;
}

void LineConnection::RefuseTls(const Sjis& reason, const Sjis& detail) {
    m_broken = m_tlsRefused = true;
    m_unreached = Format("%s:%d (%s)", m_host, m_port, reason);
    // Whatever LogFile says: the administrator must be able to find out why no mail went.
    m_log.WriteNotice(m_protocol + ":暗号化できませんでした。 " + m_unreached +
                      (detail.empty() ? Sjis() : " " + detail));
}

void LineConnection::RefuseWithoutTls(const Sjis& command) {
    m_tlsMissing = true;
    RefuseTls(Format("暗号化が必要なのに%sがありません。", command));
}

Sjis LineConnection::TlsRefusal() const {
    return m_unreached + (m_tlsMissing
                              ? Sjis("\nパスワードもメールも送っていません。\n暗号化しないサーバに変えたときだけ、"
                                     "メールアカウント情報の\n「詳細設定」で暗号化のしるしを外してください。")
                              : Sjis());
}

bool LineConnection::SendLine(const Sjis& line) {
    Log(">>> " + line);
    return Send(line.Raw() + "\r\n");
}

bool LineConnection::Send(std::string_view bytes) {
    if (const Status sent = m_broken ? Status() : m_stream.Send(AsBytes(bytes)); !sent) {
        Log(SendErrorText(sent));
        m_broken = true;
    }
    return !m_broken;
}

std::optional<std::string_view> LineConnection::ReadLine(std::size_t longest) {
    const std::int64_t deadline = MonotonicMilliseconds() + m_timeout.count();
    for (std::size_t searched = m_lineStart; !m_broken;) {
        const std::size_t end = m_received.find('\n', searched);
        // A line without an end would otherwise be held whole, however long the peer goes on.
        if ((end == std::string::npos ? m_received.size() : end + 1) - m_lineStart > longest) {
            BreakOverlong();
            break;
        }
        if (end != std::string::npos) {
            const std::size_t start = std::exchange(m_lineStart, end + 1);
            const std::string_view line = std::string_view(m_received).substr(start, m_lineStart - start);
            if (line.ends_with("\r\n")) {
                return line;
            }
            // Some servers end their lines in LF alone.
            m_lfLine.assign(line.substr(0, line.size() - 1)).append("\r\n");
            return m_lfLine;
        }
        m_received.erase(0, std::exchange(m_lineStart, 0));
        searched = m_received.size();
        if (const Status received = ReceiveMore(deadline); !received) {
            Log(ReceiveErrorText(received));
            m_broken = true;
        }
    }
    return std::nullopt;
}

void LineConnection::BreakOverlong() {
    Log(ReceiveErrorText(Status::Error(EMSGSIZE)));
    m_broken = true;
}

Status LineConnection::ReceiveMore(std::int64_t deadline) {
    std::array<std::uint8_t, 64 * 1024> buffer;
    const Result<std::size_t> count = m_stream.ReceiveSome(buffer, deadline);
    if (!count || *count == 0) {
        return count ? Status::Error(ECONNRESET) : count.Error();
    }
    m_received += AsChars(ByteView(buffer).first(*count));
    return Status();
}

}  // namespace kuralim::gateway
