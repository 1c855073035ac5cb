#include "gateway/core/provider/pop3_client.h"

#include <algorithm>

#include "base/format.h"

namespace kuralim::gateway {

LineConnection::Opening Pop3Client::Pop3Connect() {
    const LineConnection::Opening opening = m_line.Open(m_account.pop3Host, m_account.pop3Port, m_account.timeout);
    if (opening == LineConnection::Opening::Connected && MailStream::IsImplicitTlsPort(m_account.pop3Port, false)) {
        m_line.StartTls();
    }
    return opening;
}

Sjis Pop3Client::Pop3ReadLine() {
    const std::optional<std::string_view> line = m_line.ReadLine();
    if (!line) {
        return {};
    }
    Sjis reply = Sjis::FromBytes(*line).TrimmedRight("\r\n");
    m_line.Log("<<<" + reply);
    return reply;
}

bool Pop3Client::Pop3Secure() {
    if (m_line.IsTls() || m_line.IsBroken()) {
        return !m_line.IsBroken();
    }
    bool offered = false;
    // A server without CAPA offers nothing.
    if (IsOk(Ask("CAPA")) &&
        !ReadMessage(
            [&](std::string_view line) { offered = offered || Sjis::FromBytes(line).Trimmed().EqualsNoCase("STLS"); },
            LineConnection::kLongestReply, LineConnection::kMostReplyLines)) {
        return false;
    }
    if (m_line.IsBroken()) {
        return false;
    }
    if (!offered) {
        if (m_account.pop3NeedsTls) {
            m_line.RefuseWithoutTls("STLS");
        }
        return !m_account.pop3NeedsTls;
    }
    if (!IsOk(Ask("STLS"))) {
        if (!m_line.IsBroken()) {
            m_line.RefuseTls("サーバが暗号化を断りました。");
        }
        return false;
    }
    return m_line.StartTls();
}

Sjis Pop3Client::Ask(const Sjis& command) {
    return !m_line.IsBroken() && m_line.SendLine(command) ? Pop3ReadLine() : Sjis();
}

Sjis Pop3Client::Pop3User() {
    return Ask("USER " + m_account.user);
}

Sjis Pop3Client::Pop3Pass() {
    m_line.Log(">>> PASS **********");
    return m_line.Send(Format("PASS %s\r\n", m_account.password).Raw()) ? Pop3ReadLine() : Sjis();
}

int Pop3Client::Pop3Stat() {
    const Sjis reply = Ask("STAT");
    return IsOk(reply) ? reply.After(" ").ToInt() : 0;
}

std::optional<std::map<int, Sjis>> Pop3Client::Listing(const Sjis& command, std::size_t messages) {
    if (!IsOk(Ask(command))) {
        return std::nullopt;
    }
    std::map<int, Sjis> entries;
    const bool whole = ReadMessage(
        [&](std::string_view line) {
            const Sjis entry = Sjis::FromBytes(line).Trimmed();
            const std::optional<std::int32_t> number = entry.Before(" ").ParseInt();
            const Sjis value = entry.After(" ").Trimmed();
            if (number && !value.empty()) {
                entries.emplace(*number, value);
            }
        },
        LineConnection::kLongestReply, messages);
    return whole ? std::optional(std::move(entries)) : std::nullopt;
}

std::optional<std::map<int, Sjis>> Pop3Client::Pop3Uidl(std::size_t messages) {
    return Listing("UIDL", messages);
}

std::optional<std::map<int, std::uint64_t>> Pop3Client::Pop3List(std::size_t messages) {
    const std::optional<std::map<int, Sjis>> entries = Listing("LIST", messages);
    if (!entries) {
        return std::nullopt;
    }
    std::map<int, std::uint64_t> sizes;
    for (const auto& [number, size] : *entries) {
        // Where the server adds more behind the size.
        if (const Sjis bytes = size.Before(" "); bytes.IsDigits() && bytes.ToInt64() > 0) {
            sizes.emplace(number, static_cast<std::uint64_t>(bytes.ToInt64()));
        }
    }
    return sizes;
}

Sjis Pop3Client::Pop3Top(int number) {
    return Ask(Format("TOP %d 0", number));
}

Sjis Pop3Client::Pop3Retrieve(int number) {
    return Ask(Format("RETR %d", number));
}

bool Pop3Client::ReadMessage(const std::function<void(std::string_view line)>& take, std::size_t longestLine,
                             std::size_t mostLines) {
    // The final "." is the message's too.
    for (std::size_t left = kLargestMail + 3, lines = 0;; ++lines) {
        const std::optional<std::string_view> line = m_line.ReadLine(std::min(longestLine, left));
        if (!line) {
            return false;
        }
        if (*line == ".\r\n") {
            return true;
        }
        // Short lines that never end the answer would each pass the bound of a line.
        if (lines == mostLines) {
            m_line.BreakOverlong();
            return false;
        }
        left -= line->size();
        take(line->substr(line->starts_with('.') ? 1 : 0));
    }
}

Sjis Pop3Client::Pop3Delete(int number) {
    return Ask(Format("DELE %d", number));
}

Sjis Pop3Client::Pop3Reset() {
    return Ask("RSET");
}

Sjis Pop3Client::Pop3Quit() {
    return Ask("QUIT");
}

}  // namespace kuralim::gateway
