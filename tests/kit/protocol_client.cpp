#include "kit/protocol_client.h"

#include <stdexcept>

#include "base/format.h"
#include "formats/command_table.h"
#include "formats/password.h"
#include "formats/password_proof.h"
#include "formats/server_reply.h"
#include "kit/waiting.h"

namespace kuralim::kit {
namespace {

void Check(const Status& status, const char* step) {
    if (!status) {
        throw std::runtime_error(std::string("cannot ") + step + ": " + status.Message());
    }
}

Socket Connect(std::uint16_t port, const Sjis& from = {}) {
    Result<Socket> socket = Socket::Connect("127.0.0.1", port, kPatience, from);
    Check(socket.Error(), "connect");
    socket->SetTimeout(kPatience);
    return std::move(*socket);
}

Sjis RequireOk(const Sjis& reply, const Sjis& command) {
    if (!ServerReply(reply).IsOk()) {
        throw std::runtime_error(Format("\"%s\" was answered with \"%s\"", command, reply).Utf8());
    }
    return reply.TrimmedRight("\r\n");
}

Sjis SeatArguments(std::int32_t classNumber) {
    return Format("%d %d %d\r\n", classNumber / 10000, classNumber / 100 % 100, classNumber % 100);
}

}  // namespace

ProtocolClient::ProtocolClient(std::uint16_t port) : m_channel(Connect(port)) {}

ProtocolClient::ProtocolClient(std::uint16_t port, const Sjis& from) : m_channel(Connect(port, from)) {}

void ProtocolClient::Send(const Sjis& payload) {
    Check(m_channel.Send(payload), "send");
}

Sjis ProtocolClient::Receive() {
    const Result<ByteView> payload = m_channel.Receive();
    Check(payload.Error(), "receive");
    return Sjis::FromBytes(*payload);
}

bool ProtocolClient::IsClosedByServer() {
    return m_channel.Receive().Error().Code() == ECONNRESET;
}

Sjis ProtocolClient::Ask(const Sjis& command) {
    Send(command);
    return Receive().TrimmedRight("\r\n");
}

Sjis ProtocolClient::Require(const Sjis& command) {
    const Sjis reply = Ask(command);
    return RequireOk(ServerReply(reply).IsNotice() ? Receive() : reply, command);
}

std::vector<Sjis> ProtocolClient::ReceiveFrames() {
    std::vector<Sjis> frames;
    for (Sjis frame = Receive(); !IsEndOfData(frame.View()); frame = Receive()) {
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::vector<Sjis> ProtocolClient::AskFrames(const Sjis& command) {
    Require(command);
    return ReceiveFrames();
}

Sjis ProtocolClient::AskData(const Sjis& command) {
    return Join(AskFrames(command), "");
}

std::vector<TaggedRecord> ProtocolClient::AskRecords(const Sjis& command) {
    std::vector<TaggedRecord> records;
    for (const Sjis& frame : AskFrames(command)) {
        records.push_back(TaggedRecord::From(frame.Mid(frame.Find("HEAD"))));
    }
    return records;
}

void ProtocolClient::SendRecord(const TaggedRecord& record) {
    Send(record.Build().value() + '\0');
}

void ProtocolClient::SendData(ByteView data) {
    Check(m_channel.QueueData(data), "send");
    Check(m_channel.SendEndOfData(), "send");
}

void ProtocolClient::Settle() {
    AskFrames(CommandLine(CommandCode::VersionGet).Text());
}

Sjis ProtocolClient::Login(std::int32_t classNumber) {
    return Require(CommandLine(CommandCode::Connect, SeatArguments(classNumber)).Text());
}

Sjis ProtocolClient::Login(std::int32_t classNumber, const Sjis& password) {
    const Sjis command = CommandLine(CommandCode::Connect, SeatArguments(classNumber)).Text();
    const Sjis reply = Ask(command);
    if (!reply.StartsWith("019 PASSWORD_PLEASE ")) {
        return RequireOk(ServerReply(reply).IsNotice() ? Receive() : reply, command);
    }
    return Prove(password, reply.Mid(reply.FindLastOf(" ") + 1));
}

Sjis ProtocolClient::Prove(const Sjis& password, const Sjis& challenge) {
    const Sjis proof = *PasswordProof(EncodePassword(password), challenge);
    return Require(CommandLine(CommandCode::Proof, proof).Text());
}

Sjis ProtocolClient::Prove(const Sjis& password) {
    return Prove(password, Require(CommandLine(CommandCode::Challenge).Text()).Mid(7));
}

void ProtocolClient::Logout() {
    Require(CommandLine(CommandCode::Logout).Text());
}

void ProtocolClient::SendMail(const TaggedRecord& record, ByteView note) {
    const Sjis command = CommandLine(CommandCode::MailSend).Text();
    Require(command);
    SendRecord(record);
    RequireOk(Receive(), command);
    SendData(note);
    Settle();
}

void ProtocolClient::Post(const Sjis& boardName, const TaggedRecord& record, ByteView note) {
    Require(CommandLine(CommandCode::BbsSend, boardName).Text());
    SendRecord(record);
    SendData(note);
    Settle();
}

void ProtocolClient::CreateDatabase(const Sjis& name, const Sjis& grade) {
    const TaggedRecord names{{"NAME", name}, {"NAMK", name}, {"KYOK", "理科"}, {"GAKN", grade}};
    Require(CommandLine(CommandCode::AddDb, *names.Build()).Text());
}

Sjis ProtocolClient::AddEntry(const TaggedRecord& record, ByteView note) {
    Require(CommandLine(CommandCode::AddRecord).Text());
    SendRecord(record);
    SendData(note);
    return Receive();
}

}  // namespace kuralim::kit
