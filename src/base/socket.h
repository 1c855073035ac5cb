#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "base/bytes.h"
#include "base/descriptor.h"
#include "base/result.h"
#include "base/sjis.h"

namespace kuralim {

/// Once set, from any thread, it makes every Connect given it fail with ECONNABORTED: one still waiting for the peer's
/// answer at once, and every later one.
class ConnectBreak {
public:
    ConnectBreak();

    void Set();
    bool IsSet() const;

private:
    friend class Socket;

    /// Readable once set; the descriptor of an event counter.
    Descriptor m_set;
    std::atomic<bool> m_isSet = false;
};

/// A blocking TCP connection with TCP_NODELAY. It never raises SIGPIPE and is not passed to started programs.
class Socket {
public:
    Socket() = default;
    /// `host` is a name or an address. An unknown name fails with EHOSTUNREACH. `from`, an address of this PC,
    /// is the one the peer sees; by default the system chooses. `breakOff`, once set, ends the wait for the peer.
    static Result<Socket> Connect(const Sjis& host, std::uint16_t port,
                                  std::chrono::milliseconds limit = std::chrono::seconds(10), const Sjis& from = {},
                                  const ConnectBreak* breakOff = nullptr);

    bool IsOpen() const { return m_descriptor.IsOpen(); }
    int Number() const { return m_descriptor.Number(); }
    Sjis PeerAddress() const;

    /// Makes a Send or Receive that gets nowhere for this long fail with IsTimedOut(). Zero, the default, waits on.
    void SetTimeout(std::chrono::milliseconds limit);
    /// Sends all of it.
    Status Send(ByteView bytes);
    /// Like Send, but never waits in the system: while the peer takes nothing more in, `awaitRoom` waits, and when it
    /// returns false the send fails with ETIMEDOUT.
    Status SendAwaiting(ByteView bytes, const std::function<bool()>& awaitRoom);
    /// Waits for at least one byte. Zero means that the peer has closed.
    Result<std::size_t> ReceiveSome(ByteSpan buffer);
    /// Fills the buffer; fails with ECONNRESET if the peer closes first.
    Status Receive(ByteSpan buffer);
    /// True when ReceiveSome would not wait.
    bool WaitReadable(std::chrono::milliseconds limit) const;

    /// Ends both directions and wakes a thread that waits in Receive. The only call that another thread may make.
    void Shutdown();
    void Close() { m_descriptor.Close(); }

private:
    friend class Listener;
    explicit Socket(Descriptor descriptor);

    Descriptor m_descriptor;
};

class Listener {
public:
    enum class Reach { Network, Loopback };

    /// Port 0 takes a free one.
    static Result<Listener> Listen(std::uint16_t port, Reach reach = Reach::Network);

    std::uint16_t Port() const;
    Result<Socket> Accept();
    /// Makes a waiting Accept, and every later one, fail with EINVAL. Another thread may call it.
    void Shutdown();

private:
    explicit Listener(Descriptor descriptor) : m_descriptor(std::move(descriptor)) {}

    Descriptor m_descriptor;
};

Sjis HostName();

/// Whether a numeric address, as PeerAddress gives it, is this PC's own loopback address 127.0.0.1 or ::1 (also in
/// its IPv4-mapped form). Other loopback addresses such as 127.0.0.2 do not count: they may be handed on from afar.
bool IsOwnPcAddress(const Sjis& address);

}  // namespace kuralim
