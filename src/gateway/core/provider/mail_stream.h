#pragma once

#include <memory>
#include <optional>

#include "base/socket.h"

namespace kuralim::gateway {

/// The bytes to and from one of the provider's servers: plain TCP, or TLS over it once StartTls has succeeded. Every
/// wait ends at a deadline, also inside TLS, so that a server that falls silent cannot hold the gateway.
class MailStream {
public:
    /// Why TLS could not be had. `reason` is for the teacher, `detail` for the transfer log.
    struct TlsRefusal {
        Sjis reason;
        Sjis detail;
    };

    MailStream();
    /// `socket` has its time-out for sending set.
    explicit MailStream(Socket socket);
    MailStream(MailStream&&) noexcept;
    MailStream& operator=(MailStream&&) noexcept;
    ~MailStream();

    /// The port on which a server speaks TLS from the first byte.
    static bool IsImplicitTlsPort(std::uint16_t port, bool isSmtp) { return port == (isSmtp ? 465 : 995); }

    /// Shakes hands, then checks the server's certificate against the system's store and against `host`, a name or
    /// an address. After a refusal the stream is of no further use.
    std::optional<TlsRefusal> StartTls(const Sjis& host, std::chrono::milliseconds timeout);
    bool IsTls() const;

    /// Sends all of it; fails when it gets nowhere for the socket's time-out.
    Status Send(ByteView bytes);
    /// Waits until `deadline` (monotonic milliseconds) for at least one byte. Zero means that the peer has closed.
    Result<std::size_t> ReceiveSome(ByteSpan buffer, std::int64_t deadline);
    /// Wakes every wait of the stream, which then fails. The only call that another thread may make.
    void BreakOff();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace kuralim::gateway
