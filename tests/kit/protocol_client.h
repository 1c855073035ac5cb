#pragma once

#include <cstdint>
#include <vector>

#include "formats/frame.h"
#include "formats/tagged_record.h"

namespace kuralim::kit {

/// Talks to a server as a client program would. A reply that does not come throws, which fails the test.
class ProtocolClient {
public:
    explicit ProtocolClient(std::uint16_t port);
    /// From an address of its own, such as 127.0.0.2 for another PC.
    ProtocolClient(std::uint16_t port, const Sjis& from);

    FrameChannel& Channel() { return m_channel; }
    /// One frame each way, byte for byte.
    void Send(const Sjis& payload);
    Sjis Receive();
    /// Whether the server closes the connection without sending anything more.
    bool IsClosedByServer();

    /// Sends a command and gives the reply without its line end.
    Sjis Ask(const Sjis& command);
    /// Like Ask, but throws unless the reply is OK. A notice of new mail before it is passed over.
    Sjis Require(const Sjis& command);
    /// Require, then the data frames before "+++": as they came, joined, or parsed from their "HEAD" on.
    std::vector<Sjis> AskFrames(const Sjis& command);
    Sjis AskData(const Sjis& command);
    std::vector<TaggedRecord> AskRecords(const Sjis& command);
    std::vector<Sjis> ReceiveFrames();

    /// A record with the zero byte that clients put after it.
    void SendRecord(const TaggedRecord& record);
    /// Data frames, then "+++".
    void SendData(ByteView data);
    /// Returns when the server has finished with everything sent so far; for commands without a final reply.
    void Settle();

    /// For a member who has no password.
    Sjis Login(std::int32_t classNumber);
    /// As the client logs in: with the proof of `password` when the server asks for one.
    Sjis Login(std::int32_t classNumber, const Sjis& password);
    /// Answers a challenge, the one given or else a new one, with the proof of `password`; throws unless the server
    /// takes it.
    Sjis Prove(const Sjis& password, const Sjis& challenge);
    Sjis Prove(const Sjis& password);
    void Logout();
    /// These return when the server has stored the note. `record` names the recipient by TOB, TOI or TOXI.
    void SendMail(const TaggedRecord& record, ByteView note);
    void Post(const Sjis& boardName, const TaggedRecord& record, ByteView note);
    /// Makes a database and leaves it open.
    void CreateDatabase(const Sjis& name, const Sjis& grade = "全校");
    /// Files a note in the open database, as a child when `record` has MAJR. Gives the reply, such as "30 OK 1.0 ".
    Sjis AddEntry(const TaggedRecord& record, ByteView note);

private:
    FrameChannel m_channel;
};

}  // namespace kuralim::kit
