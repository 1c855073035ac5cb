#include "formats/frame.h"

#include <cstring>

namespace kuralim {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr std::size_t kServerLengthMask = 0x3fff;

}  // namespace

// The buffer is left unwritten, so that an idle connection touches only its first page.
FrameChannel::FrameChannel(Socket socket, Side side)
    : m_socket(std::move(socket)), m_side(side), m_incoming(new std::uint8_t[kBufferSize]) {}

FrameChannel::FrameChannel(Peer peer, Side side)
    : m_peer(std::move(peer)), m_side(side), m_incoming(new std::uint8_t[kBufferSize]) {}

Status FrameChannel::Send(ByteView payload) {
    const Status queued = Queue(payload);
    return queued ? Flush() : queued;
}

Status FrameChannel::Queue(ByteView payload) {
    if (payload.size() > kMaxFramePayload) {
        return Status::Error(EMSGSIZE);
    }
    ByteWriter writer(m_outgoing);
    writer.Be16(static_cast<std::uint32_t>(payload.size()));
    writer.Put(payload);
    return m_outgoing.size() < kBufferSize ? Status() : Flush();
}

Status FrameChannel::QueueData(ByteView data, std::size_t frameSize) {
    while (!data.empty()) {
        const ByteView whole = Slice(data, 0, frameSize);
        const ByteView piece = IsEndOfData(whole) ? whole.first(1) : whole;
        if (const Status queued = Queue(piece); !queued) {
            return queued;
        }
        data = data.subspan(piece.size());
    }
    return {};
}

Status FrameChannel::Flush() {
    const Status sent = m_outgoing.empty() ? Status()
                        : m_peer.send      ? m_peer.send(m_outgoing)
                        : m_awaitRoom      ? m_socket.SendAwaiting(m_outgoing, m_awaitRoom)
                                           : m_socket.Send(m_outgoing);
    m_outgoing.clear();
    return sent;
}

Status FrameChannel::Fill(std::size_t count, const Awaiter& awaitBytes) {
    if (!m_incoming) {
        return Status::Error(ENOTCONN);
    }
    if (m_end - m_begin >= count) {
        return {};
    }
    std::memmove(m_incoming.get(), m_incoming.get() + m_begin, m_end - m_begin);
    m_end -= m_begin;
    m_begin = 0;
    while (m_end < count) {
        if (awaitBytes && !awaitBytes()) {
            return Status::Error(ETIMEDOUT);
        }
        const std::span<std::uint8_t> room(m_incoming.get() + m_end, kBufferSize - m_end);
        const Result<std::size_t> received = m_peer.receive ? m_peer.receive(room) : m_socket.ReceiveSome(room);
        if (!received) {
            return received.Error();
        }
        if (*received == 0) {
            return Status::Error(ECONNRESET);
        }
        m_end += *received;
    }
    return {};
}

Result<ByteView> FrameChannel::Receive() {
    return Receive(Awaiter());
}

Result<ByteView> FrameChannel::ReceiveBefore(std::chrono::steady_clock::time_point deadline) {
    // A peer that sends a byte now and then must not stretch the time.
    return Receive([&] {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        return left.count() > 0 && m_socket.WaitReadable(left);
    });
}

Result<ByteView> FrameChannel::ReceiveAwaiting(const std::function<bool()>& awaitBytes) {
    return Receive(awaitBytes);
}

Result<ByteView> FrameChannel::Receive(const Awaiter& awaitBytes) {
    if (const Status filled = Fill(kFrameHeaderSize, awaitBytes); !filled) {
        return filled;
    }
    m_announced = LoadBe16(m_incoming.get() + m_begin);
    if (m_side == Side::Server) {
        m_announced &= kServerLengthMask;
    }
    if (m_announced > kMaxFramePayload) {
        return Status::Error(EMSGSIZE);
    }
    if (const Status filled = Fill(kFrameHeaderSize + m_announced, awaitBytes); !filled) {
        return filled;
    }
    const ByteView payload(m_incoming.get() + m_begin + kFrameHeaderSize, m_announced);
    m_begin += kFrameHeaderSize + m_announced;
    return payload;
}

Result<Sjis> FrameChannel::ReceiveText() {
    const Result<ByteView> payload = Receive();
    if (!payload) {
        return payload.Error();
    }
    return Sjis::FromField(*payload);
}

}  // namespace kuralim
