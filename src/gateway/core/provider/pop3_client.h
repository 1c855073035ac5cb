#pragma once

#include <functional>
#include <map>
#include <optional>

#include "gateway/core/provider/line_connection.h"
#include "gateway/core/settings/mail_account.h"

namespace kuralim::gateway {

/// The commands of one POP3 connection. A reply is given without its line end, and is empty when none came.
class Pop3Client {
public:
    Pop3Client(const MailAccount& account, const TransferLog& log) : m_account(account), m_line("POP3", log) {}

    /// A mail as the server sends it, doubled dots and all; one larger stays with the server.
    static constexpr std::size_t kLargestMail = 64 * 1024 * 1024;

    static bool IsOk(const Sjis& reply) { return reply.StartsWithNoCase("+OK"); }
    static bool IsRefusal(const Sjis& reply) { return reply.StartsWithNoCase("-ERR"); }

    /// On the port of POP3 over TLS, also shakes hands.
    LineConnection::Opening Pop3Connect();
    const LineConnection& Connection() const { return m_line; }

    Sjis Pop3ReadLine();
    /// After the greeting, before any password: goes on in TLS where the server offers STLS. False when the
    /// connection broke, also for want of TLS where the server offered it or the account needs it.
    bool Pop3Secure();
    Sjis Pop3User();
    Sjis Pop3Pass();
    /// The number of messages.
    int Pop3Stat();
    /// The unique id of each message by its number; nothing where the server has no UIDL, or the list broke off. A
    /// list of more lines than the `messages` that STAT counted breaks the connection.
    std::optional<std::map<int, Sjis>> Pop3Uidl(std::size_t messages);
    /// The size of each message by its number; nothing where the list broke off or was refused. A list of more lines
    /// than the `messages` that STAT counted breaks the connection.
    std::optional<std::map<int, std::uint64_t>> Pop3List(std::size_t messages);
    /// The header of a message. After a positive reply, ReadMessage must follow.
    Sjis Pop3Top(int number);
    /// After a positive reply, ReadMessage must follow.
    Sjis Pop3Retrieve(int number);
    /// Hands over each line with its CR LF, less a doubled dot. False when the message broke off, or went beyond
    /// the largest mail, a line beyond `longestLine` or beyond `mostLines` lines: then the connection is broken.
    bool ReadMessage(const std::function<void(std::string_view line)>& take, std::size_t longestLine = kLargestMail,
                     std::size_t mostLines = kLargestMail);
    Sjis Pop3Delete(int number);
    /// Takes back every DELE of this connection.
    Sjis Pop3Reset();
    /// Only now does the server carry out the deletions.
    Sjis Pop3Quit();

private:
    Sjis Ask(const Sjis& command);
    /// The entries "number value" of a listing, one line for each message.
    std::optional<std::map<int, Sjis>> Listing(const Sjis& command, std::size_t messages);

    const MailAccount& m_account;
    LineConnection m_line;
};

}  // namespace kuralim::gateway
