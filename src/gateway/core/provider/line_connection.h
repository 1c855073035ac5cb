#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "gateway/core/provider/mail_stream.h"
#include "gateway/core/provider/transfer_log.h"

namespace kuralim::gateway {

/// A connection to one of the provider's servers that talks in lines and keeps the transfer log. After the first
/// failure to send or to read, everything fails at once.
class LineConnection {
public:
    enum class Opening { Connected, NoSocket, NoAnswer };
    /// A reply or status line, with its CR LF: well beyond what the mail protocols allow, for servers that say more.
    static constexpr std::size_t kLongestReply = 8 * 1024;
    /// The lines of a reply that is neither a mail nor a listing of the mails: far more than any server sends.
    static constexpr std::size_t kMostReplyLines = 1000;

    /// `protocol` begins each entry of the log.
    LineConnection(Sjis protocol, const TransferLog& log) : m_protocol(std::move(protocol)), m_log(log) {}
    LineConnection(const LineConnection&) = delete;
    LineConnection& operator=(const LineConnection&) = delete;
    ~LineConnection();

    Opening Open(const Sjis& host, std::uint16_t port, std::chrono::milliseconds timeout);
    /// From any thread, for a program told to end while a server keeps it waiting: breaks every connection that is
    /// open, and every one opened after, as a server that hangs up would. The server deletes no mail without QUIT.
    static void BreakOffAll();
    /// Goes on in TLS, with the server's certificate checked for the host opened. False, and logged, when it could
    /// not: then the connection is broken, and Unreached() says why.
    bool StartTls();
    /// Where the server offered TLS and then would not have it, or offered none where it must. Breaks the
    /// connection.
    void RefuseTls(const Sjis& reason, const Sjis& detail = {});
    /// Where the account needs TLS and the server did not offer `command`. Breaks the connection.
    void RefuseWithoutTls(const Sjis& command);
    bool IsTls() const { return m_stream.IsTls(); }
    /// Whether the connection broke for want of TLS: nothing was sent that needs it.
    bool IsTlsRefused() const { return m_tlsRefused; }
    bool IsBroken() const { return m_broken; }
    /// The host and port, and why they could not be reached: for the line after a complaint of no connection.
    Sjis Unreached() const { return m_unreached; }
    /// The same after a failure for want of TLS, with what the teacher may do where the server offered none.
    Sjis TlsRefusal() const;
    void Log(const Sjis& text) const { m_log.WriteTransferLog(m_protocol + ":" + text); }

    /// Logs the line, and adds its line end.
    bool SendLine(const Sjis& line);
    /// Logs nothing but a failure.
    bool Send(std::string_view bytes);
    /// With its CR LF, also where the server sent LF alone; valid until the next read. The whole line must come
    /// within the time-out, and be no longer than `longest` with its line end, or the connection breaks.
    std::optional<std::string_view> ReadLine(std::size_t longest = kLongestReply);
    /// For an answer that has gone past its bound: logged as a line too long is, and the connection breaks, so that
    /// nothing more of it is read.
    void BreakOverlong();

private:
    Status ReceiveMore(std::int64_t deadline);

    Sjis m_protocol;
    const TransferLog& m_log;
    MailStream m_stream;
    Sjis m_host;
    std::uint16_t m_port = 0;
    std::chrono::milliseconds m_timeout{};
    std::string m_received;
    std::size_t m_lineStart = 0;
    std::string m_lfLine;  ///< The last line read, where it ended in LF alone.
    Sjis m_unreached;
    bool m_opened = false;
    bool m_broken = false;
    bool m_tlsRefused = false;
    bool m_tlsMissing = false;
};

}  // namespace kuralim::gateway
