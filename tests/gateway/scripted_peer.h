#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/socket.h"
#include "gateway/core/settings/mail_account.h"

namespace kuralim::gateway {

/// Answers with `replies` in turn, the first without being asked, each ended by `lineEnd`. Then it hangs up, or waits
/// for the other side to, or goes on sending lines of "x", or short lines of a listing that never ends ("1 u1", "2 u2"
/// ...), without being asked until the other side hangs up or `kMostBabbled` have gone. `heard` is told the number of
/// each reply before it is given. Like a server older than CAPA, it refuses CAPA by itself, unless told that the
/// replies answer it.
class ScriptedPeer {
public:
    enum class End { HangsUp, Stalls, Babbles, Lists };
    static constexpr std::uint64_t kMostBabbled = 256 * 1024 * 1024;

    ScriptedPeer(std::vector<std::string> replies, End end, std::string lineEnd = "\r\n",
                 std::function<void(std::size_t)> heard = {})
        : m_heard(std::move(heard)),
          m_thread([this, replies = std::move(replies), end, lineEnd] { Serve(replies, end, lineEnd); }) {}
    ~ScriptedPeer() { m_listener.Shutdown(); }

    std::uint16_t Port() const { return m_listener.Port(); }
    /// Before the other side connects.
    void AnswerCapa() { m_answersCapa = true; }
    /// Before the other side connects: the listing comes as the lines of an SMTP reply that never ends ("250-1 u1").
    void ListAsReplyLines() { m_listsReplyLines = true; }
    /// What the other side said before each reply after the first, once it has hung up.
    std::vector<std::string> Heard() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
        return m_heardLines;
    }
    /// The bytes babbled, once the other side has hung up.
    std::uint64_t Babbled() {
        m_thread.join();
        return m_babbled;
    }

    void Join(MailAccount& account, End end) const {
        account.smtpHost = account.pop3Host = "127.0.0.1";
        account.smtpPort = account.pop3Port = m_listener.Port();
        account.timeout = end == End::Stalls ? std::chrono::seconds(2) : account.timeout;
    }

private:
    void Serve(const std::vector<std::string>& replies, End end, const std::string& lineEnd) {
        Result<Socket> socket = m_listener.Accept();
        const auto readUpTo = [&](std::string_view ending) {
            std::string heard;
            for (std::uint8_t byte = 0; !heard.ends_with(ending) && socket->Receive({&byte, 1});) {
                heard += static_cast<char>(byte);
            }
            return heard;
        };
        for (std::size_t i = 0; socket && i < replies.size(); ++i) {
            if (i > 0) {
                m_heardLines.push_back(readUpTo(replies[i - 1].starts_with("354") ? "\r\n.\r\n" : "\r\n"));
                while (!m_answersCapa && m_heardLines.back() == "CAPA\r\n" &&
                       socket->Send(AsBytes(std::string("-ERR\r\n")))) {
                    m_heardLines.back() = readUpTo("\r\n");
                }
            }
            if (m_heard) {
                m_heard(i);
            }
            socket->Send(AsBytes(replies[i] + lineEnd)).Ignore();
        }
        if (socket && end == End::Stalls) {
            readUpTo("nothing that anybody says");
        }
        const std::string babble = std::string(64 * 1024, 'x') + lineEnd;
        for (std::uint64_t line = 1;
             socket && (end == End::Babbles || end == End::Lists) && m_babbled < kMostBabbled;) {
            std::string listed;
            for (const std::uint64_t last = line + 4096; end == End::Lists && line < last; ++line) {
                listed +=
                    (m_listsReplyLines ? "250-" : "") + std::to_string(line) + " u" + std::to_string(line) + lineEnd;
            }
            const std::string& sent = end == End::Lists ? listed : babble;
            if (!socket->Send(AsBytes(sent))) {
                break;
            }
            m_babbled += sent.size();
        }
    }

    std::function<void(std::size_t)> m_heard;
    std::atomic<bool> m_answersCapa = false;
    std::atomic<bool> m_listsReplyLines = false;
    std::uint64_t m_babbled = 0;
    std::vector<std::string> m_heardLines;
    Listener m_listener = *Listener::Listen(0, Listener::Reach::Loopback);
    std::jthread m_thread;
};

}  // namespace kuralim::gateway
