#include "devices/print_server_relay.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <list>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/descriptor.h"
#include "base/files.h"
#include "kit/failing_memory.h"
#include "kit/places.h"
#include "kit/waiting.h"

namespace kuralim::desktop {
namespace {

using namespace std::chrono_literals;

sockaddr_un AddressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

Descriptor Listen(const Path& path) {
    Descriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_un address = AddressOf(path.Native());
    EXPECT_EQ(::bind(listener.Number(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(listener.Number(), 8), 0);
    return listener;
}

Descriptor Connect(const std::string& path) {
    Descriptor caller(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_un address = AddressOf(path);
    EXPECT_EQ(::connect(caller.Number(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    return caller;
}

void SendAll(int to, const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t now = ::send(to, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        ASSERT_GT(now, 0);
        sent += static_cast<std::size_t>(now);
    }
}

/// Up to `size` bytes, fewer when the other side hangs up first.
std::string Receive(int from, std::size_t size) {
    std::string bytes(size, '\0');
    std::size_t taken = 0;
    while (taken < size) {
        const ssize_t now = ::recv(from, bytes.data() + taken, size - taken, 0);
        if (now <= 0) {
            break;
        }
        taken += static_cast<std::size_t>(now);
    }
    bytes.resize(taken);
    return bytes;
}

std::string Noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random());
    }
    return bytes;
}

/// Relays are never destroyed; kept here so that they stay reachable.
PrintServerRelay& MakeRelay(const Path& socket, const Path& server, std::chrono::milliseconds deadline,
                            std::atomic<int>& silences) {
    static std::vector<PrintServerRelay*> relays;
    Result<PrintServerRelay*> started =
        PrintServerRelay::Start(socket.Native(), server.Native(), deadline, [&silences] { ++silences; });
    if (!started) {
        throw std::runtime_error(started.Error().Message());
    }
    relays.push_back(*started);
    return *relays.back();
}

TEST(PrintServerRelay, PassesALargeJobWithItsLoginAndTheAnswerByteForByte) {
    const kit::ScratchFolder folder;
    const Descriptor server = Listen(folder / "server");
    std::atomic<int> silences = 0;
    const PrintServerRelay& relay = MakeRelay(folder / "relay", folder / "server", 4000ms, silences);
    const std::string job =
        "POST /printers/q HTTP/1.1\r\nAuthorization: Basic dGFybzpoYW5ha28=\r\n\r\n" + Noise(12 * 1024 * 1024, 1);
    const std::string answer = Noise(3 * 1024 * 1024 + 17, 2);
    std::string taken;
    std::thread serving([&] {
        const Descriptor caller(::accept(server.Number(), nullptr, nullptr));
        taken = Receive(caller.Number(), job.size());
        SendAll(caller.Number(), answer);
    });
    const Descriptor caller = Connect(relay.Socket());
    SendAll(caller.Number(), job);
    const std::string answered = Receive(caller.Number(), answer.size());
    serving.join();
    EXPECT_TRUE(taken == job) << "the server took " << taken.size() << " bytes of " << job.size();
    EXPECT_TRUE(answered == answer) << "the caller took " << answered.size() << " bytes of " << answer.size();
    EXPECT_EQ(silences, 0);
}

// A side that sends faster than the other reads is stopped once the relay holds a little of what it sent, instead of
// growing the program without end; all it sent passes whole once the other side reads.
TEST(PrintServerRelay, StopsASideThatSendsFasterThanTheOtherReadsAndPassesAllItSent) {
    constexpr std::size_t kSize = 50 * 1024 * 1024;
    // Far more than the relay and both sockets hold; far less than what is sent.
    constexpr std::size_t kMostSentUnread = 8 * 1024 * 1024;
    // How long the sender must be kept waiting to count as stopped; a relay that took all would take it sooner.
    constexpr auto kStopped = 10000ms;
    const struct {
        const char* name;
        bool fromServer;
        std::chrono::milliseconds deadline;
    } cases[] = {
        // A server that takes nothing of a request owes its answer from the last byte it took.
        {"a job to a server that reads late", false, 2 * kit::kPatience},
        // Shorter than the caller keeps the answer waiting: the server is not taken for a silent one meanwhile.
        {"a driver to a caller that reads late", true, 6000ms},
    };
    for (const auto& [name, fromServer, deadline] : cases) {
        SCOPED_TRACE(name);
        const kit::ScratchFolder folder;
        const Descriptor server = Listen(folder / "server");
        std::atomic<int> silences = 0;
        const PrintServerRelay& relay = MakeRelay(folder / "relay", folder / "server", deadline, silences);
        const Descriptor caller = Connect(relay.Socket());
        const Descriptor asked(::accept(server.Number(), nullptr, nullptr));
        const std::string head =
            fromServer ? "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kSize) + "\r\n\r\n"
                       : "POST /printers/q HTTP/1.1\r\nContent-Length: " + std::to_string(kSize) + "\r\n\r\n";
        const std::string sent = head + Noise(kSize, 3);
        if (fromServer) {
            const std::string request = "GET /printers/q.ppd HTTP/1.1\r\n\r\n";
            SendAll(caller.Number(), request);
            ASSERT_EQ(Receive(asked.Number(), request.size()), request);
        }
        const int from = fromServer ? asked.Number() : caller.Number();
        const int to = fromServer ? caller.Number() : asked.Number();
        ASSERT_EQ(::fcntl(from, F_SETFL, O_NONBLOCK), 0);
        std::size_t unread = 0;
        for (pollfd more{.fd = from, .events = POLLOUT, .revents = 0};
             unread < sent.size() && ::poll(&more, 1, static_cast<int>(kStopped.count())) == 1;) {
            const ssize_t now = ::send(from, sent.data() + unread, sent.size() - unread, MSG_NOSIGNAL);
            ASSERT_TRUE(now > 0 || errno == EAGAIN) << std::strerror(errno);
            unread += static_cast<std::size_t>(std::max<ssize_t>(now, 0));
        }
        EXPECT_LT(unread, kMostSentUnread) << "sent while the other side read nothing";
        ASSERT_EQ(::fcntl(from, F_SETFL, 0), 0);
        std::string taken;
        std::thread reading([&] { taken = Receive(to, sent.size()); });
        SendAll(from, sent.substr(unread));
        reading.join();
        EXPECT_TRUE(taken == sent) << "taken " << taken.size() << " bytes of " << sent.size();
        EXPECT_EQ(silences, 0);
    }
}

TEST(PrintServerRelay, HangsUpOnceAtTheDeadlineAndAtOnceAfterUntilTheServerIsTrustedAgain) {
    const kit::ScratchFolder folder;
    const Descriptor server = Listen(folder / "server");
    std::atomic<int> silences = 0;
    PrintServerRelay& relay = MakeRelay(folder / "relay", folder / "server", 200ms, silences);
    const Descriptor asking = Connect(relay.Socket());
    SendAll(asking.Number(), "GET / HTTP/1.1\r\n\r\n");
    // The server takes the connection and never answers.
    const Descriptor silent(::accept(server.Number(), nullptr, nullptr));
    EXPECT_EQ(Receive(asking.Number(), 1), "");
    EXPECT_EQ(silences, 1);
    // Refused at once: the server is not even asked. The relay may hang up before the request is sent.
    const Descriptor again = Connect(relay.Socket());
    static_cast<void>(::send(again.Number(), "GET / HTTP/1.1\r\n\r\n", 18, MSG_NOSIGNAL));
    EXPECT_EQ(Receive(again.Number(), 1), "");
    pollfd asked{.fd = server.Number(), .events = POLLIN, .revents = 0};
    EXPECT_EQ(::poll(&asked, 1, 0), 0) << "the silent server was asked again";
    EXPECT_EQ(silences, 1);
    relay.Trust();
    std::thread serving([&] {
        const Descriptor caller(::accept(server.Number(), nullptr, nullptr));
        EXPECT_EQ(Receive(caller.Number(), 3), "ask");
        SendAll(caller.Number(), "said");
    });
    const Descriptor trusted = Connect(relay.Socket());
    SendAll(trusted.Number(), "ask");
    EXPECT_EQ(Receive(trusted.Number(), 4), "said");
    serving.join();
    EXPECT_EQ(silences, 1);
}

struct Heard {
    std::string taken;
    bool hungUp = false;
};

/// What the caller is given until it is hung up on, or until nothing has come for `wait`.
Heard HearOut(int caller, std::chrono::milliseconds wait) {
    Heard heard;
    pollfd answer{.fd = caller, .events = POLLIN, .revents = 0};
    while (::poll(&answer, 1, static_cast<int>(wait.count())) == 1) {
        char chunk[4096];
        const ssize_t now = ::recv(caller, chunk, sizeof chunk, 0);
        if (now <= 0) {
            heard.hungUp = true;
            break;
        }
        heard.taken.append(chunk, static_cast<std::size_t>(now));
    }
    return heard;
}

// CUPS asks for "100 Continue" before each answer, which cupsd sends apart; a server that stops after it, or within
// an answer, has given no answer, and CUPS would wait a minute for the rest.
TEST(PrintServerRelay, OnlyAWholeAnswerPaysWhatARequestOwes) {
    constexpr char kAsk[] = "POST / HTTP/1.1\r\nContent-Length: 3\r\nExpect: 100-continue\r\n\r\nipp";
    constexpr char kGoOn[] = "HTTP/1.1 100 Continue\r\n\r\n";
    constexpr char kHead[] = "HTTP/1.1 200 OK\r\nConnection: Keep-Alive\r\ncontent-length: 10\r\n\r\n";
    constexpr char kChunked[] = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const struct {
        const char* name;
        std::string request;
        std::string sent;
        bool whole;
        /// Else a byte at a time.
        bool inOnePiece = false;
    } cases[] = {
        {"told to go on only", kAsk, kGoOn, false},
        {"the head of the answer", kAsk, std::string(kGoOn) + kHead, false},
        {"part of its body", kAsk, std::string(kGoOn) + kHead + "0123", false},
        {"a body and a half", kAsk, std::string(kHead) + "0123456789" + kHead + "01", false},
        {"part of a chunked body", kAsk, std::string(kChunked) + "a;x=1\r\n0123456789\r\n", false},
        {"a chunked body without its trailer", kAsk, std::string(kChunked) + "3\r\nabc\r\n0\r\n", false},
        {"a body without a length", kAsk, "HTTP/1.1 200 OK\r\n\r\nsome", false},
        {"a whole answer", kAsk, std::string(kGoOn) + kHead + "0123456789", true},
        {"two whole answers", kAsk, std::string(kHead) + "0123456789" + kHead + "abcdefghij", true},
        {"a whole chunked answer", kAsk,
         std::string(kChunked) + "3\r\nabc\r\n1A\r\n" + std::string(26, 'z') + "\r\n0\r\nX-Left: 1\r\n\r\n", true},
        {"a driver that has not changed", "GET /printers/q.ppd HTTP/1.1\r\n\r\n",
         "HTTP/1.1 304 Not Modified\r\nContent-Length: 5000\r\n\r\n", true},
        {"the head asked for", "HEAD /printers/q.ppd HTTP/1.1\r\n\r\n", kHead, true},
        {"bytes that are not HTTP", "ask", "said", true},
        {"a body and a half in one piece", kAsk, std::string(kHead) + "0123456789" + kHead + "01", false, true},
        {"two whole answers in one piece", kAsk, std::string(kGoOn) + kHead + "0123456789" + kHead + "abcdefghij", true,
         true},
        {"a length with a sign", kAsk, "HTTP/1.1 200 OK\r\nContent-Length: -3\r\n\r\nabc", false},
        {"a length that is not a number", kAsk, "HTTP/1.1 200 OK\r\nContent-Length: 3 apples\r\n\r\nabc", false},
        {"two lengths that differ", kAsk, "HTTP/1.1 200 OK\r\nContent-Length: 30\r\nContent-Length: 3\r\n\r\nabc",
         false},
        {"two lengths alike", kAsk, "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length:  3 \r\n\r\nabc", true},
        {"a length past any body", kAsk, "HTTP/1.1 200 OK\r\nContent-Length: 18446744073709551619\r\n\r\nabc", false},
        {"a chunk size past any chunk", kAsk, std::string(kChunked) + "10000000000000003\r\nabc\r\n0\r\n\r\n", false},
        {"a head longer than any server's", kAsk, "HTTP/1.1 200 OK\r\nX-Long: " + std::string(70000, 'x'), false, true},
        {"a trailer longer than any server's", kAsk, std::string(kChunked) + "0\r\nX-Long: " + std::string(70000, 'x'),
         false, true},
        {"a chunk size written as in C", kAsk, std::string(kChunked) + "0x3\r\nabc\r\n0\r\n\r\n", false},
    };
    // Longer than a loaded machine pauses between two bytes of the server's.
    constexpr auto kDeadline = 5000ms;
    // All at once, so that each wait is waited once: for a hang-up that does not come, and for one that should not.
    struct Exchange {
        kit::ScratchFolder folder;
        std::atomic<int> silences = 0;
        Descriptor server;
        Descriptor caller;
        Descriptor asked;
    };
    std::list<Exchange> exchanges;
    for (const auto& [name, request, sent, whole, inOnePiece] : cases) {
        SCOPED_TRACE(name);
        Exchange& exchange = exchanges.emplace_back();
        exchange.server = Listen(exchange.folder / "server");
        MakeRelay(exchange.folder / "relay", exchange.folder / "server", kDeadline, exchange.silences);
        exchange.caller = Connect((exchange.folder / "relay").Native());
        SendAll(exchange.caller.Number(), request);
        exchange.asked = Descriptor(::accept(exchange.server.Number(), nullptr, nullptr));
        EXPECT_EQ(Receive(exchange.asked.Number(), request.size()), request);
        // A byte at a time, as the server may send it, or in one piece.
        for (std::size_t at = 0; at < sent.size(); at += inOnePiece ? sent.size() : 1) {
            SendAll(exchange.asked.Number(), sent.substr(at, inOnePiece ? sent.size() : 1));
            std::this_thread::sleep_for(1ms);
        }
    }
    const auto now = std::chrono::steady_clock::now();
    const auto patience = now + kit::kPatience;
    const auto quiet = now + 2 * kDeadline;
    auto exchange = exchanges.begin();
    for (const auto& [name, request, sent, whole, inOnePiece] : cases) {
        SCOPED_TRACE(name);
        // A whole answer leaves the connection open for the next request, however long the caller waits.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>((whole ? quiet : patience) - std::chrono::steady_clock::now());
        const Heard heard = HearOut(exchange->caller.Number(), std::max(left, 0ms));
        EXPECT_EQ(heard.taken, sent);
        EXPECT_EQ(heard.hungUp, !whole);
        EXPECT_EQ(exchange->silences, whole ? 0 : 1);
        ++exchange;
    }
}

// cupsd refuses a request that wants a login as soon as it has read its head, and hangs up without reading the rest:
// the caller's later bytes then find no reader, and the refusal sent before must still reach the caller, as it would on
// a connection of its own, for CUPS to send the request again with the login. A server that reads no more and says
// nothing is silent.
TEST(PrintServerRelay, AnAnswerSentBeforeTheServerStoppedReadingReachesTheCaller) {
    const std::string head = "POST /printers/q HTTP/1.1\r\nContent-Length: 243\r\n\r\n";
    const std::string refusal =
        "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"CUPS\"\r\nContent-Length: 0\r\n\r\n";
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "answers" : "says nothing");
        const kit::ScratchFolder folder;
        const Descriptor server = Listen(folder / "server");
        std::atomic<int> silences = 0;
        // The refusal is owed from the head on: the program's own deadline leaves a loaded machine the room for it.
        const PrintServerRelay& relay =
            MakeRelay(folder / "relay", folder / "server", answers ? 20000ms : 1000ms, silences);
        const Descriptor caller = Connect(relay.Socket());
        SendAll(caller.Number(), head);
        Descriptor asked(::accept(server.Number(), nullptr, nullptr));
        EXPECT_EQ(Receive(asked.Number(), head.size()), head);
        // Whatever comes for the server now fails as it is sent.
        ASSERT_EQ(::shutdown(asked.Number(), SHUT_RD), 0);
        SendAll(caller.Number(), std::string(243, 'i'));
        // The relay passes bytes on as it takes them: once it has taken these, it has tried the server, which then
        // answers as cupsd does, late.
        EXPECT_TRUE(kit::WaitUntil([&] {
            int unread = -1;
            return ::ioctl(caller.Number(), SIOCOUTQ, &unread) == 0 && unread == 0;
        }));
        if (answers) {
            static_cast<void>(::send(asked.Number(), refusal.data(), refusal.size(), MSG_NOSIGNAL));
            asked.Close();
        }
        const Heard heard = HearOut(caller.Number(), kit::kPatience);
        EXPECT_EQ(heard.taken, answers ? refusal : "");
        EXPECT_TRUE(heard.hungUp);
        EXPECT_EQ(silences, answers ? 0 : 1);
    }
}

// A relay whose caller has asked for a PPD, which the server has taken.
struct AskedForAPpd {
    explicit AskedForAPpd(std::chrono::milliseconds deadline)
        : relay(MakeRelay(folder / "relay", folder / "server", deadline, silences)) {
        const std::string request = "GET /printers/q.ppd HTTP/1.1\r\n\r\n";
        SendAll(caller.Number(), request);
        asked = Descriptor(::accept(server.Number(), nullptr, nullptr));
        EXPECT_EQ(Receive(asked.Number(), request.size()), request);
    }

    kit::ScratchFolder folder;
    Descriptor server = Listen(folder / "server");
    std::atomic<int> silences = 0;
    const PrintServerRelay& relay;
    Descriptor caller = Connect(relay.Socket());
    Descriptor asked;
};

// However quickly its bytes come, an answer that does not end holds its caller for one deadline: each byte putting
// the deadline off, a server could hold the window thread for as long as it liked.
TEST(PrintServerRelay, AnAnswerTrickledWithoutEndIsHungUpOnAtTheDeadline) {
    constexpr auto kDeadline = 1000ms;
    const AskedForAPpd ask(kDeadline);
    const int asked = ask.asked.Number();
    const int caller = ask.caller.Number();
    const std::atomic<int>& silences = ask.silences;
    std::thread trickling([&] {
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(100000, 'x');
        for (const char byte : answer) {
            if (::send(asked, &byte, 1, MSG_NOSIGNAL) != 1) {
                return;
            }
            std::this_thread::sleep_for(kDeadline / 10);
        }
    });
    std::size_t taken = 0;
    const bool hungUp = kit::WaitUntil([&] {
        char chunk[4096];
        const ssize_t now = ::recv(caller, chunk, sizeof chunk, MSG_DONTWAIT);
        taken += now > 0 ? static_cast<std::size_t>(now) : 0;
        return now == 0;
    });
    EXPECT_TRUE(hungUp) << "the caller was given " << taken << " bytes";
    EXPECT_EQ(silences, 1);
    ::shutdown(asked, SHUT_RDWR);
    trickling.join();
}

// A long answer that a loaded server sends slowly, as a big PPD, is not taken for a silent server's: a trickle's
// bound would cut it off at the deadline, however fast its bytes come.
TEST(PrintServerRelay, ALongAnswerComingSlowlyIsPassedWhole) {
    // Its quarter longer than a loaded machine pauses the server or the relay.
    constexpr auto kDeadline = 8000ms;
    const AskedForAPpd ask(kDeadline);
    const int asked = ask.asked.Number();
    const int caller = ask.caller.Number();
    const std::atomic<int>& silences = ask.silences;
    // A deadline and a half in all, a quarter of one between two pieces.
    constexpr std::size_t kPieces = 6;
    constexpr std::size_t kPiece = 256 * 1024;
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kPieces * kPiece) + "\r\n\r\n";
    std::thread sending([&] {
        SendAll(asked, head);
        for (std::size_t piece = 0; piece < kPieces; ++piece) {
            std::this_thread::sleep_for(kDeadline / 4);
            SendAll(asked, std::string(kPiece, static_cast<char>('a' + piece)));
        }
    });
    const std::string taken = Receive(caller, head.size() + kPieces * kPiece);
    sending.join();
    EXPECT_EQ(taken.size(), head.size() + kPieces * kPiece);
    EXPECT_EQ(taken.back(), static_cast<char>('a' + kPieces - 1));
    EXPECT_EQ(silences, 0);
}

// A caller that takes a big answer late holds the server back, which is not the server's silence: the server has the
// whole deadline again from when the relay reads it again, not from the relay's last look while it held it back.
TEST(PrintServerRelay, AServerHeldBackByACallerThatReadsLateHasTheWholeDeadlineOnceReadAgain) {
    // Long, so that half of it is more than a loaded machine would ever pause the relay or the server for.
    constexpr auto kDeadline = 20000ms;
    const AskedForAPpd ask(kDeadline);
    const int asked = ask.asked.Number();
    const int caller = ask.caller.Number();
    // Little on the way from the server, so that the relay has all but a few bytes of what it sent once it stops.
    constexpr int kSmallest = 1;
    ASSERT_EQ(::setsockopt(asked, SOL_SOCKET, SO_SNDBUF, &kSmallest, sizeof kSmallest), 0);
    const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string chunk = "1000\r\n" + std::string(4096, 'p') + "\r\n";
    const std::string end = "0\r\n\r\n";
    std::atomic<bool> stopped = false;
    std::size_t chunks = 0;
    std::thread serving([&] {
        SendAll(asked, head);
        ASSERT_EQ(::fcntl(asked, F_SETFL, O_NONBLOCK), 0);
        std::size_t at = 0;
        // Until the relay, holding all it may, has stopped reading the server: a loaded machine may pause it before.
        const auto patience = std::chrono::steady_clock::now() + kit::kPatience;
        for (pollfd more{.fd = asked, .events = POLLOUT, .revents = 0};
             ::poll(&more, 1, 300) == 1 ||
             (chunks * chunk.size() <= 1024U * 1024U && std::chrono::steady_clock::now() < patience);) {
            if (more.revents == 0) {
                continue;
            }
            const ssize_t now = ::send(asked, chunk.data() + at, chunk.size() - at, MSG_NOSIGNAL);
            ASSERT_TRUE(now > 0 || errno == EAGAIN) << std::strerror(errno);
            at += static_cast<std::size_t>(std::max<ssize_t>(now, 0));
            chunks += at == chunk.size() ? 1 : 0;
            at = at == chunk.size() ? 0 : at;
        }
        stopped = true;
        ASSERT_EQ(::fcntl(asked, F_SETFL, 0), 0);
        // Taken once the caller reads; then the server takes its time over the end, well within a deadline.
        SendAll(asked, chunk.substr(at) + chunk);
        chunks += 2;
        std::this_thread::sleep_for(kDeadline / 2);
        SendAll(asked, end);
    });
    ASSERT_TRUE(kit::WaitUntil([&] { return stopped.load(); }));
    // Less than a deadline, so that a relay that counted from its last look would hang up before the end comes.
    std::this_thread::sleep_for(kDeadline * 3 / 4);
    std::string taken;
    for (pollfd answer{.fd = caller, .events = POLLIN, .revents = 0};
         !taken.ends_with(end) && ::poll(&answer, 1, static_cast<int>(2 * kDeadline.count())) == 1;) {
        char bytes[64 * 1024];
        const ssize_t now = ::recv(caller, bytes, sizeof bytes, 0);
        if (now <= 0) {
            break;
        }
        taken.append(bytes, static_cast<std::size_t>(now));
    }
    serving.join();
    EXPECT_GT(chunks * chunk.size(), 1024U * 1024U) << "the relay stopped reading before it held enough";
    EXPECT_EQ(taken.size(), head.size() + chunks * chunk.size() + end.size());
    EXPECT_TRUE(taken.ends_with(end));
    EXPECT_EQ(ask.silences, 0);
}

std::set<std::string> Threads() {
    std::set<std::string> threads;
    for (const FileInfo& thread : ListFolder(Path::FromUtf8("/proc/self/task")).ValueOr({})) {
        threads.insert(thread.name.Utf8());
    }
    return threads;
}

std::string NameOf(const std::string& thread) {
    // Read as it is: the file tells no size.
    const Descriptor comm(::open(("/proc/self/task/" + thread + "/comm").c_str(), O_RDONLY | O_CLOEXEC));
    char name[64] = {};
    const ssize_t size = comm.IsOpen() ? ::read(comm.Number(), name, sizeof name - 1) : -1;
    return size > 0 ? std::string(name, static_cast<std::size_t>(size) - 1) : std::string();
}

/// The processor time that a thread has taken, in clock ticks, from its open stat file.
long TicksOf(int stat) {
    char text[1024] = {};
    const ssize_t size = ::pread(stat, text, sizeof text - 1, 0);
    const char* fields = size > 0 ? std::strrchr(text, ')') : nullptr;
    long user = 0;
    long system = 0;
    // After the name: state, then ten numbers before the user and system times.
    return fields != nullptr &&
                   std::sscanf(fields + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &user, &system) == 2
               ? user + system
               : -1;
}

/// The stat file of the one relay thread started since the threads `before`, or none.
Descriptor StatOfRelayStartedSince(const std::set<std::string>& before) {
    // Other threads may start meanwhile, such as a sanitizer's at the first thread of the process.
    std::vector<std::string> added;
    std::ranges::copy_if(Threads(), std::back_inserter(added), [&](const std::string& thread) {
        return !before.contains(thread) && NameOf(thread) == PrintServerRelay::kThreadName;
    });
    return added.size() == 1
               ? Descriptor(::open(("/proc/self/task/" + added[0] + "/stat").c_str(), O_RDONLY | O_CLOEXEC))
               : Descriptor();
}

TEST(PrintServerRelay, OutOfDescriptorsLetsACallerWaitWithoutSpinningUntilOneFrees) {
    const kit::ScratchFolder folder;
    const Descriptor server = Listen(folder / "server");
    std::atomic<int> silences = 0;
    const std::set<std::string> before = Threads();
    const PrintServerRelay& relay = MakeRelay(folder / "relay", folder / "server", 4000ms, silences);
    const Descriptor stat = StatOfRelayStartedSince(before);
    ASSERT_TRUE(stat.IsOpen()) << "the relay's thread";
    const Descriptor caller(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // Every other descriptor taken, as by a program that leaks them.
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    rlimit low = limit;
    low.rlim_cur = static_cast<rlim_t>(caller.Number()) + 16;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<Descriptor> taken;
    for (Descriptor more(::dup(caller.Number())); more.IsOpen(); more = Descriptor(::dup(caller.Number()))) {
        taken.push_back(std::move(more));
    }
    const sockaddr_un address = AddressOf(relay.Socket());
    ASSERT_EQ(::connect(caller.Number(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    SendAll(caller.Number(), "ask");

    const long ticks = TicksOf(stat.Number());
    ASSERT_GE(ticks, 0);
    pollfd answer{.fd = caller.Number(), .events = POLLIN, .revents = 0};
    EXPECT_EQ(::poll(&answer, 1, 500), 0) << "nothing can answer yet";
    // Spinning, the relay's thread would take about all of that half second, some fifty ticks.
    EXPECT_LT(TicksOf(stat.Number()) - ticks, 10);

    taken.clear();
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    std::thread serving([&] {
        const Descriptor asked(::accept(server.Number(), nullptr, nullptr));
        EXPECT_EQ(Receive(asked.Number(), 3), "ask");
        SendAll(asked.Number(), "here");
    });
    EXPECT_EQ(Receive(caller.Number(), 4), "here");
    serving.join();
    EXPECT_EQ(silences, 0);
}

// A server that has hung up owes nothing more, however late its caller takes what it sent: the relay waits for the
// caller without spinning, and then passes it all.
TEST(PrintServerRelay, ACallerThatReadsLateWhatAServerThatHungUpSentIsWaitedForWithoutSpinning) {
    constexpr auto kDeadline = 200ms;
    const std::set<std::string> before = Threads();
    const AskedForAPpd ask(kDeadline);
    const Descriptor stat = StatOfRelayStartedSince(before);
    ASSERT_TRUE(stat.IsOpen()) << "the relay's thread";
    // A body that runs until the server hangs up; more than the caller's socket holds, less than the relay does.
    const std::string answer = "HTTP/1.1 200 OK\r\n\r\n" + Noise(600 * 1024, 4);
    std::thread serving([&] {
        SendAll(ask.asked.Number(), answer);
        ::shutdown(ask.asked.Number(), SHUT_RDWR);
    });
    // Past the deadline of the request, which the server's hanging up settled.
    std::this_thread::sleep_for(2 * kDeadline);
    const long ticks = TicksOf(stat.Number());
    ASSERT_GE(ticks, 0);
    std::this_thread::sleep_for(500ms);
    // Spinning, the relay's thread would take about all of that half second, some fifty ticks.
    EXPECT_LT(TicksOf(stat.Number()) - ticks, 10);
    const Heard heard = HearOut(ask.caller.Number(), kit::kPatience);
    serving.join();
    EXPECT_TRUE(heard.taken == answer) << "taken " << heard.taken.size() << " bytes of " << answer.size();
    EXPECT_TRUE(heard.hungUp);
    EXPECT_EQ(ask.silences, 0);
}

TEST(PrintServerRelay, SocketsLeftByEndedProcessesGoAndNothingElse) {
    const kit::ScratchFolder folder;
    const pid_t ended = ::fork();
    if (ended == 0) {
        ::_exit(0);
    }
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string dead = std::to_string(ended);
    const std::string alive = std::to_string(::getpid());
    for (const std::string& name : {"PRS" + dead, "PRS" + alive, "PRS" + dead + "x", "OTHER" + dead, "PRS0" + dead}) {
        Listen(folder / Sjis::FromUtf8(name));  // closed at once, as by a kill, its socket left behind
    }
    // Past any process number here, but listened at, as by a program in another process namespace.
    const Descriptor elsewhere = Listen(folder / "PRS99999999");
    // Past any process number, and no socket; a link to a left socket.
    folder.Put("PRS999999999", "");
    const Path left = folder / "LEFT";
    Listen(left);
    ASSERT_EQ(::symlink(left.Native().c_str(), (folder / "PRS99999998").Native().c_str()), 0);
    RemoveLeftRelaySockets(folder.Root().Native(), "PRS");
    // As sets: whether a process number sorts before another depends on its digits.
    std::set<std::string> kept;
    for (const FileInfo& file : ListFiles(folder.Root())) {
        kept.insert(file.name.Utf8());
    }
    EXPECT_EQ(kept, (std::set<std::string>{"LEFT", "OTHER" + dead, "PRS0" + dead, "PRS" + alive, "PRS" + dead + "x",
                                           "PRS99999998", "PRS99999999", "PRS999999999"}));
}

TEST(PrintServerRelay, ThatCannotListenSaysWhereAndWhy) {
    const kit::ScratchFolder folder;
    const std::pair<std::string, int> cases[] = {
        {(folder / "missing/relay").Native(), ENOENT},
        {folder.Root().Native() + "/" + std::string(200, 'x'), ENAMETOOLONG},
    };
    for (const auto& [socket, error] : cases) {
        const Result<PrintServerRelay*> started =
            PrintServerRelay::Start(socket, (folder / "server").Native(), 4000ms, [] {});
        ASSERT_FALSE(started) << socket;
        EXPECT_EQ(started.Error().Code(), error);
        EXPECT_EQ(started.Error().Message(), "cannot listen at " + socket + ": " + Status::Error(error).Message());
    }
}

TEST(PrintServerRelay, ThatFindsNoMemoryToStartSaysSoAndLeavesNoSocket) {
    if (!kit::FailingAllocations::kWorks) {
        GTEST_SKIP() << "a sanitizer allocates in its own way";
    }
    const kit::ScratchFolder folder;
    const std::string socket = (folder / "relay").Native();
    const std::string server = (folder / "server").Native();
    // After the copy of the socket's name: the relay, what it shares with its thread, what its thread is given.
    for (const int after : {1, 2, 3}) {
        SCOPED_TRACE(after);
        std::string named = socket;
        std::string to = server;
        std::function<void()> onSilence = [] {};
        std::optional<Result<PrintServerRelay*>> started;
        {
            const kit::FailingAllocations failing(after, 1);
            started.emplace(PrintServerRelay::Start(std::move(named), std::move(to), 4000ms, std::move(onSilence)));
            EXPECT_TRUE(failing.Struck());
        }
        ASSERT_FALSE(*started);
        EXPECT_EQ(started->Error().Code(), ENOMEM);
        EXPECT_EQ(started->Error().Message(), "cannot start the relay for " + socket);
        EXPECT_FALSE(Exists(folder / "relay"));
    }
    std::atomic<int> silences = 0;
    EXPECT_EQ(MakeRelay(folder / "relay", folder / "server", 4000ms, silences).Socket(), socket);
}

TEST(PrintServerRelay, IsForItsUserAloneWhateverTheUmask) {
    const kit::ScratchFolder folder;
    const Descriptor server = Listen(folder / "server");
    std::atomic<int> silences = 0;
    // A stale socket of an earlier run that ended without removing it.
    const Descriptor stale = Listen(folder / "relay");
    const mode_t before = ::umask(0);
    const PrintServerRelay& relay = MakeRelay(folder / "relay", folder / "server", 4000ms, silences);
    ::umask(before);
    struct stat status {};
    ASSERT_EQ(::lstat(relay.Socket().c_str(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0600);
    std::thread serving([&] {
        const Descriptor caller(::accept(server.Number(), nullptr, nullptr));
        SendAll(caller.Number(), "here");
    });
    const Descriptor caller = Connect(relay.Socket());
    EXPECT_EQ(Receive(caller.Number(), 4), "here");
    serving.join();
    if (::geteuid() != 0) {
        return;
    }
    // Another user who reaches the socket all the same, as through a folder's access list, is not let through.
    ASSERT_EQ(::chmod(folder.Root().Native().c_str(), 0711), 0);
    ASSERT_EQ(::chmod(relay.Socket().c_str(), 0777), 0);
    const pid_t other = ::fork();
    if (other == 0) {
        const sockaddr_un address = AddressOf(relay.Socket());
        const int reached = ::socket(AF_UNIX, SOCK_STREAM, 0);
        char answer = 0;
        const bool through = ::setuid(65534) == 0 &&
                             ::connect(reached, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                             ::send(reached, "ask", 3, MSG_NOSIGNAL) == 3 && ::recv(reached, &answer, 1, 0) == 1;
        ::_exit(through ? 1 : 0);
    }
    std::atomic<bool> asked = false;
    std::thread watching([&] {
        pollfd polled{.fd = server.Number(), .events = POLLIN, .revents = 0};
        if (::poll(&polled, 1, 1000) > 0) {
            asked = true;
            const Descriptor caller(::accept(server.Number(), nullptr, nullptr));
            SendAll(caller.Number(), "x");
        }
    });
    int ended = -1;
    ASSERT_EQ(::waitpid(other, &ended, 0), other);
    watching.join();
    EXPECT_EQ(WEXITSTATUS(ended), 0);
    EXPECT_FALSE(asked);
}

}  // namespace
}  // namespace kuralim::desktop
