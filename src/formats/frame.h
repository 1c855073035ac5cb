#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "base/result.h"
#include "base/sjis.h"
#include "base/socket.h"

namespace kuralim {

inline constexpr std::size_t kFrameHeaderSize = 2;
inline constexpr std::size_t kMaxFramePayload = 2048;
/// The payload of the frame that ends a list or a file.
inline constexpr std::string_view kEndOfData = "+++";

inline bool IsEndOfData(ByteView payload) {
    return AsChars(payload) == kEndOfData;
}

/// One end of a connection that carries frames: a big-endian 16-bit length, then that many bytes. For one thread.
class FrameChannel {
public:
    /// The server ignores the two top bits of a length; a client does not.
    enum class Side { Client, Server };

    /// The other end within this process, in place of a socket. Neither call may wait: `receive` puts the peer's next
    /// bytes into the span and says how many, 0 once the peer has closed; `send` takes what is written to the peer.
    struct Peer {
        std::function<Result<std::size_t>(std::span<std::uint8_t>)> receive;
        std::function<Status(ByteView)> send;
    };

    FrameChannel() = default;
    explicit FrameChannel(Socket socket, Side side = Side::Client);
    FrameChannel(Peer peer, Side side);

    Socket& Link() { return m_socket; }
    const Socket& Link() const { return m_socket; }

    /// Sends one frame, after any that are queued, in one write. A payload over kMaxFramePayload fails with EMSGSIZE.
    Status Send(ByteView payload);
    Status Send(const Sjis& payload) { return Send(payload.View()); }
    Status SendEndOfData() { return Send(AsBytes(kEndOfData)); }
    /// Keeps a frame for the next Send, so that a long list needs few writes. Writes early when much has gathered.
    Status Queue(ByteView payload);
    /// Queues file contents as frames of at most `frameSize` bytes, none of which can be taken for the end of data.
    Status QueueData(ByteView data, std::size_t frameSize = kMaxFramePayload);
    Status Flush();
    /// From now on a send that would wait for the peer calls `awaitRoom` instead, and fails with ETIMEDOUT when it
    /// returns false.
    void AwaitRoomWith(std::function<bool()> awaitRoom) { m_awaitRoom = std::move(awaitRoom); }

    /// Waits for a whole frame; the view lasts until the next call. Fails with ECONNRESET when the peer has closed,
    /// and with EMSGSIZE for a length over kMaxFramePayload, after which the connection is of no more use.
    Result<ByteView> Receive();
    /// Like Receive, but fails with ETIMEDOUT when the whole frame has not come by `deadline`.
    Result<ByteView> ReceiveBefore(std::chrono::steady_clock::time_point deadline);
    /// Like Receive, but calls `awaitBytes` before each read that would wait for the peer, and fails with ETIMEDOUT
    /// when it returns false. So the caller bounds each silence of the peer, not the whole frame.
    Result<ByteView> ReceiveAwaiting(const std::function<bool()>& awaitBytes);
    /// The same as a text, cut at its first zero byte.
    Result<Sjis> ReceiveText();
    /// The length that the last frame announced, for messages about EMSGSIZE.
    std::size_t AnnouncedLength() const { return m_announced; }
    /// Whether bytes have come that no Receive has taken yet.
    bool HasUnread() const { return m_end > m_begin; }

private:
    /// False gives up.
    using Awaiter = std::function<bool()>;

    Result<ByteView> Receive(const Awaiter& awaitBytes);
    Status Fill(std::size_t count, const Awaiter& awaitBytes);

    Socket m_socket;
    Peer m_peer;
    Side m_side = Side::Client;
    std::function<bool()> m_awaitRoom;
    Bytes m_outgoing;
    std::unique_ptr<std::uint8_t[]> m_incoming;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    std::size_t m_announced = 0;
};

}  // namespace kuralim
