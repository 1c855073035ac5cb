#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/socket.h"
#include "gateway/core/provider/transfer_log.h"

namespace kuralim::gateway {

/// A connection to one of the provider's servers that talks in lines and keeps the transfer log. After the first
/// failure to send or to read, everything fails at once.
class LineConnection {
public:
    enum class Opening { Connected, NoSocket, NoAnswer };
    /// A reply or status line, with its CR LF: well beyond what the mail protocols allow, for servers that say more.
    static constexpr std::size_t kLongestReply = 8 * 1024;

    /// `protocol` begins each entry of the log.
    LineConnection(Sjis protocol, const TransferLog& log) : m_protocol(std::move(protocol)), m_log(log) {}
    LineConnection(const LineConnection&) = delete;
    LineConnection& operator=(const LineConnection&) = delete;
    ~LineConnection();

    Opening Open(const Sjis& host, std::uint16_t port, std::chrono::milliseconds timeout);
    bool IsBroken() const { return m_broken; }
    /// The host and port, and why they could not be reached: for the line after a complaint of no connection.
    Sjis Unreached() const { return m_unreached; }
    void Log(const Sjis& text) const { m_log.WriteTransferLog(m_protocol + ":" + text); }

    /// Logs the line, and adds its line end.
    bool SendLine(const Sjis& line);
    /// Logs nothing but a failure.
    bool Send(std::string_view bytes);
    /// With its CR LF, also where the server sent LF alone; valid until the next read. The whole line must come
    /// within the time-out, and be no longer than `longest` with its line end, or the connection breaks.
    std::optional<std::string_view> ReadLine(std::size_t longest = kLongestReply);

private:
    Status ReceiveMore(std::int64_t deadline);

    Sjis m_protocol;
    const TransferLog& m_log;
    Socket m_socket;
    std::chrono::milliseconds m_timeout{};
    std::string m_received;
    std::size_t m_lineStart = 0;
    std::string m_lfLine;  ///< The last line read, where it ended in LF alone.
    Sjis m_unreached;
    bool m_opened = false;
    bool m_broken = false;
};

}  // namespace kuralim::gateway
