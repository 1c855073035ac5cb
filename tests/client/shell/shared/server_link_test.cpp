#include "client/shell/link/server_link.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <future>
#include <thread>

#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include "base/files.h"
#include "client/shell/transfer/note_download.h"
#include "desktop/waiting.h"
#include "kit/failing_disk.h"
#include "kit/failing_memory.h"
#include "kit/note_builder.h"
#include "kit/places.h"
#include "kit/qt/dialog_driver.h"
#include "kit/qt/widgets.h"
#include "kit/run_of_its_own.h"
#include "kit/scripted_server.h"
#include "kit/waiting.h"

namespace kuralim::client {
namespace {

using testing::ElementsAre;
using testing::Optional;

class Link : public testing::Test {
protected:
    void Connect(ServerLink& to, kit::ScriptedServer::Answers answers) {
        to.NetClose();
        server.emplace(std::move(answers));
        ASSERT_EQ(to.NetConnect("127.0.0.1", server->Port()), ServerLink::Connection::Connected);
    }

    std::optional<kit::ScriptedServer> server;
    int reports = 0;
    ServerLink link{[this](const LinkFailure&) { ++reports; }};
};

TEST_F(Link, TellsRepliesApartByTheirFirstBytes) {
    const std::pair<kit::ScriptedServer::Answers::value_type, Reply> cases[] = {
        {{"030 OK 12\n"}, Reply::Ok},
        {{"030 OKAY"}, Reply::Ok},
        {{"040 NEW", "030 OK"}, Reply::OkWithNews},
        {{"040 NEW", "008 NO"}, Reply::Refused},
        {{"040 NEW", "30 OK"}, Reply::Refused},
        {{"030"}, Reply::Refused},
        {{"30 OK"}, Reply::Refused},
        {{"030 ok"}, Reply::Refused},
    };
    kit::ScriptedServer::Answers answers;
    for (const auto& [frames, reply] : cases) {
        answers.push_back(frames);
    }
    Connect(link, answers);
    for (const auto& [frames, reply] : cases) {
        EXPECT_EQ(link.NetCommand(CommandLine(CommandCode::NewmailCheck)), reply) << frames.back();
    }
    EXPECT_EQ(reports, 0);
}

TEST_F(Link, AListEndsAtALineThatBeginsWithTheEndMark) {
    // Each server hangs up after its list, which fails a link that waits for more.
    Connect(link, {{"030 OK", "一\n+++ and the rest\n"}});
    EXPECT_THAT(link.AskLines(CommandLine(CommandCode::ClasnameGet)), Optional(ElementsAre("一")));
    // What follows the mark stays for the next read, which waits for no more frames.
    EXPECT_THAT(link.NetReadLine(), Optional(Sjis(" and the rest")));
    EXPECT_EQ(link.NetReadLine(), std::nullopt);

    Connect(link, {{"030 OK", "a\n", "+++\n"}});
    EXPECT_THAT(link.AskLines(CommandLine(CommandCode::ClasnameGet)), Optional(ElementsAre("a")));
    EXPECT_EQ(reports, 0);
}

TEST_F(Link, LinesFlowAcrossFramesAndTheLastNeedsNoLineEnd) {
    Connect(link, {{"030 OK", "一\r\n\r", "\n二", "", "行目\n三", "+++"}, {"030 OK", "+++"}});
    EXPECT_THAT(link.AskLines(CommandLine(CommandCode::ClasnameGet)), Optional(ElementsAre("一", "", "二行目", "三")));
    EXPECT_THAT(link.AskLines(CommandLine(CommandCode::ClasnameGet)), Optional(ElementsAre()));
}

TEST_F(Link, ABrokenListIsAFailureReportedOnceAndLeavesNothingBehind) {
    Connect(link, {{"030 OK", "whole\nhalf a li"}});
    EXPECT_EQ(link.AskLines(CommandLine(CommandCode::ClasnameGet)), std::nullopt);
    EXPECT_EQ(link.NetCommand(CommandLine(CommandCode::NewmailCheck)), Reply::Refused);
    EXPECT_EQ(reports, 1);

    Connect(link, {{"030 OK", "fresh\n", "+++"}});
    EXPECT_THAT(link.AskLines(CommandLine(CommandCode::ClasnameGet)), Optional(ElementsAre("fresh")));
}

// Before the login, a connection that the server closes is joined again, but only a few times in a row; after it, or
// once those are spent, the loss is reported once.
TEST(LinkRejoin, AClosedConnectionIsJoinedAgainAFewTimesBeforeTheLogin) {
    for (const bool beforeLogin : {true, false}) {
        Listener closer = *Listener::Listen(0, Listener::Reach::Loopback);
        std::atomic<int> accepted = 0;
        std::jthread closing([&] {
            while (const auto socket = closer.Accept()) {
                ++accepted;
            }
        });
        int reports = 0;
        int rejoins = 0;
        ServerLink link([&](const LinkFailure&) { ++reports; });
        EXPECT_EQ(link.NetConnect("127.0.0.1", closer.Port()), ServerLink::Connection::Connected);
        if (beforeLogin) {
            link.SetRejoin([&] { return ++rejoins > 0; });
        }
        EXPECT_FALSE(link.Ask(CommandLine(CommandCode::NewmailCheck)).IsOk());
        EXPECT_FALSE(link.IsConnected());
        EXPECT_EQ(rejoins, beforeLogin ? kMostRejoins : 0);
        EXPECT_EQ(reports, 1) << beforeLogin;
        closer.Shutdown();
        closing.join();
        EXPECT_EQ(accepted, 1 + rejoins);
    }
}

// Work that runs while the windows repaint during the wait sends nothing, and still lets the exchange join again.
TEST(LinkRejoin, WorkDuringTheWaitLeavesTheRejoinAlone) {
    Listener closer = *Listener::Listen(0, Listener::Reach::Loopback);
    std::atomic<bool> worked = false;
    std::jthread closing([&] {
        for (bool first = true; const auto socket = closer.Accept(); first = false) {
            // The first connection is closed only once the work has run during its wait.
            while (first && !worked) {
                std::this_thread::yield();
            }
        }
    });
    int reports = 0;
    int rejoins = 0;
    ServerLink link([&](const LinkFailure&) { ++reports; });
    ASSERT_EQ(link.NetConnect("127.0.0.1", closer.Port()), ServerLink::Connection::Connected);
    link.SetRejoin([&] { return ++rejoins > 0; });
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(link.NetCommand(CommandLine(CommandCode::NewmailCheck)), Reply::Refused);
        worked = true;
    });
    EXPECT_FALSE(link.Ask(CommandLine(CommandCode::NewmailCheck)).IsOk());
    EXPECT_TRUE(worked);
    EXPECT_EQ(rejoins, kMostRejoins);
    EXPECT_EQ(reports, 1);
    worked = true;
    closer.Shutdown();
}

// A server that hangs up each connection just before the link would count it as silent holds the login for the bound
// once, not once for each rejoin.
TEST(LinkRejoin, AnExchangeOfTheLoginAndItsRejoinsEndWithinTheBound) {
    constexpr std::chrono::milliseconds kBound(500);
    constexpr std::chrono::milliseconds kServerSilence = kBound * 88 / 90;
    kit::HangingUpServer server(kServerSilence, 1 + kMostRejoins);
    std::vector<LinkFailure> failures;
    std::vector<std::chrono::milliseconds> bounds;
    ServerLink link([&](const LinkFailure& failure) { failures.push_back(failure); },
                    [&](int descriptor, std::chrono::milliseconds bound) {
                        bounds.push_back(bound);
                        return desktop::WaitUntilReadable(descriptor, bound);
                    },
                    kBound);
    ASSERT_EQ(link.NetConnect("127.0.0.1", server.Port()), ServerLink::Connection::Connected);
    int rejoins = 0;
    link.SetRejoin([&] { return ++rejoins > 0; });

    EXPECT_FALSE(link.Ask(CommandLine(CommandCode::Connect, "3 1 1 pc1\n")).IsOk());
    EXPECT_FALSE(link.IsConnected());
    ASSERT_EQ(failures.size(), 1U);
    EXPECT_EQ(failures[0].detail, "ノートサーバとの通信に問題があります。");
    // The server's first silence used up all but the rest of the bound, which the rejoin may take at most.
    EXPECT_LE(server.Silences(), 2);
    EXPECT_LE(rejoins, 1);
    ASSERT_FALSE(bounds.empty());
    EXPECT_LE(bounds[0], kBound);
    for (std::size_t later = 1; later < bounds.size(); ++later) {
        EXPECT_LE(bounds[later], kBound - kServerSilence) << later;
    }
}

/// A server that takes the connection and then says nothing until told.
class SilentServer {
public:
    SilentServer() : m_listener(*Listener::Listen(0, Listener::Reach::Loopback)) {}

    void Connect(ServerLink& link) {
        ASSERT_EQ(link.NetConnect("127.0.0.1", m_listener.Port()), ServerLink::Connection::Connected);
        m_peer.emplace(*m_listener.Accept(), FrameChannel::Side::Server);
    }
    Socket& Peer() { return m_peer->Link(); }

private:
    Listener m_listener;
    std::optional<FrameChannel> m_peer;
};

// A server that answers each step of the login just in time holds the pupil for the bound once in all, not once for
// every step; a window shown or a key pressed starts the bound again.
TEST(LinkSilence, TheStepsOfTheLoginWithoutAWordEndTogetherWithinTheBound) {
    // The link counts on a clock of the test's, which each wait moves on: each answer comes just over half the bound
    // late, so two in a row are too late for one bound and one alone is in time, however slow the machine.
    constexpr std::chrono::milliseconds kBound(3000);
    constexpr std::chrono::milliseconds kLate = kBound * 11 / 20;
    struct Between {
        const char* what;
        bool restarts;
        std::function<void(QWidget&)> happens;
    };
    const Between cases[] = {
        {"nothing", false, [](QWidget&) {}},
        {"a box shown", true, [](QWidget&) { QWidget().show(); }},
        {"a key pressed", true, [](QWidget& screen) { kit::PressKey(screen, Qt::Key_A); }},
    };
    for (const auto& [what, restarts, happens] : cases) {
        SCOPED_TRACE(what);
        Listener listener = *Listener::Listen(0, Listener::Reach::Loopback);
        std::jthread answering([&] {
            auto socket = listener.Accept();
            if (!socket) {
                return;
            }
            FrameChannel channel(*std::move(socket), FrameChannel::Side::Server);
            while (channel.Receive()) {
                if (!channel.Send(Sjis("030 OK"))) {
                    return;
                }
            }
        });
        QWidget screen;
        screen.show();
        int reports = 0;
        std::vector<std::chrono::milliseconds> bounds;
        std::chrono::steady_clock::time_point now{};
        ServerLink link([&](const LinkFailure&) { ++reports; },
                        [&](int descriptor, std::chrono::milliseconds bound) {
                            bounds.push_back(bound);
                            if (bound < kLate) {
                                now += bound;
                                return false;
                            }
                            now += kLate;
                            return desktop::WaitUntilReadable(descriptor, kit::kPatience);
                        },
                        kBound);
        link.SetClock([&] { return now; });
        ASSERT_EQ(link.NetConnect("127.0.0.1", listener.Port()), ServerLink::Connection::Connected);
        link.StartLoginClock();

        EXPECT_TRUE(link.Ask(CommandLine(CommandCode::NewmailCheck)).IsOk());
        happens(screen);
        EXPECT_EQ(link.Ask(CommandLine(CommandCode::NewmailCheck)).IsOk(), restarts);
        EXPECT_EQ(reports, restarts ? 0 : 1);
        EXPECT_THAT(bounds, ElementsAre(kBound, restarts ? kBound : kBound - kLate));
        // After the login, each wait has the whole bound again.
        link.StopLoginClock();
        if (restarts) {
            bounds.clear();
            EXPECT_TRUE(link.Ask(CommandLine(CommandCode::NewmailCheck)).IsOk());
            EXPECT_THAT(bounds, ElementsAre(kBound));
        }
    }
}

// A window that should be seen while the server keeps the pupil waiting is shown once a reply is late, and before the
// windows repaint, so that it takes no input during the wait, as the windows that wait take none; a reply that has
// come shows nothing.
TEST(LinkSilence, AWindowShownWhenAReplyIsLateTakesNoInputDuringTheWait) {
    for (const bool late : {false, true}) {
        SCOPED_TRACE(late ? "late" : "at once");
        Listener listener = *Listener::Listen(0, Listener::Reach::Loopback);
        std::promise<void> pressed;
        std::jthread answering([&] {
            auto socket = listener.Accept();
            if (!socket) {
                return;
            }
            FrameChannel channel(*std::move(socket), FrameChannel::Side::Server);
            // At once, the reply is there before it is asked for.
            if ((!late && !channel.Send(Sjis("030 OK"))) || !channel.Receive() || !late) {
                return;
            }
            pressed.get_future().wait_for(std::chrono::seconds(30));
            EXPECT_TRUE(channel.Send(Sjis("030 OK")));
        });
        QLineEdit shown;
        int calls = 0;
        ServerLink link({}, {}, std::chrono::seconds(60));
        link.SetBeforeLongWait([&] {
            ++calls;
            shown.show();
            QTimer::singleShot(0, [&] {
                kit::PressKey(shown, Qt::Key_A);
                pressed.set_value();
            });
        });
        ASSERT_EQ(link.NetConnect("127.0.0.1", listener.Port()), ServerLink::Connection::Connected);

        EXPECT_TRUE(link.Ask(CommandLine(CommandCode::NewmailCheck)).IsOk());
        EXPECT_EQ(calls, late ? 1 : 0);
        EXPECT_EQ(shown.text(), "");
        if (late) {
            kit::PressKey(shown, Qt::Key_A);
            EXPECT_EQ(shown.text(), "a") << "after the wait the window takes keys";
        }
        link.NetClose();
    }
}

TEST(LinkSilence, OutlastsTheLongestWaitOfTheServer) {
    // A proof is held for up to a minute while guessers are about. It also bounds an exchange of the login with all
    // its rejoins.
    EXPECT_EQ(kLongestSilence, std::chrono::seconds(90));
}

TEST(LinkSilence, AServerSilentOrTakingNothingInForTheBoundIsALostConnectionAndTheWindowsRepaintMeanwhile) {
    const std::vector<std::pair<const char*, std::function<bool(ServerLink&)>>> waits = {
        {"for a reply",
         [](ServerLink& link) { return link.NetCommand(CommandLine(CommandCode::NewmailCheck)) != Reply::Refused; }},
        // Far more than the system keeps for a peer that reads nothing.
        {"for room to send", [](ServerLink& link) { return link.SendData(Bytes(std::size_t{64} << 20, 'x')); }},
    };
    for (const auto& [wait, exchange] : waits) {
        SCOPED_TRACE(wait);
        std::vector<LinkFailure> failures;
        ServerLink link([&](const LinkFailure& failure) { failures.push_back(failure); }, {},
                        std::chrono::milliseconds(500));
        SilentServer server;
        server.Connect(link);
        // Silence is no closed connection: it is not joined again before the login either.
        int rejoins = 0;
        link.SetRejoin([&] { return ++rejoins > 0; });
        int nested = 0;
        QTimer::singleShot(0, [&] {
            // Work that runs meanwhile cannot take the reply that the link waits for, nor send in the middle.
            EXPECT_EQ(link.NetCommand(CommandLine(CommandCode::NewmailCheck)), Reply::Refused);
            EXPECT_TRUE(link.IsConnected());
            ++nested;
        });

        const auto began = std::chrono::steady_clock::now();
        EXPECT_FALSE(exchange(link));
        EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(500))
            << "given up before the bound";
        EXPECT_EQ(nested, 1);
        EXPECT_EQ(rejoins, 0);
        EXPECT_FALSE(link.IsConnected());
        ASSERT_EQ(failures.size(), 1U);
        EXPECT_EQ(failures[0].detail, "ノートサーバとの通信に問題があります。");
    }
}

TEST(LinkSilence, TheWindowsRepaintWhileTheConnectionIsAwaited) {
    // A listener whose queue is full drops a new connection's first packet, which the system sends again later.
    const Descriptor listening(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(listening.Number(), reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(::listen(listening.Number(), 0), 0);
    ASSERT_EQ(::getsockname(listening.Number(), reinterpret_cast<sockaddr*>(&address), &size), 0);
    const int port = ntohs(address.sin_port);
    Result<Socket> first = Socket::Connect("127.0.0.1", static_cast<std::uint16_t>(port));
    ASSERT_TRUE(first);

    ServerLink link;
    int longWaits = 0;
    link.SetBeforeLongWait([&] { ++longWaits; });
    std::optional<Descriptor> taken;
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(link.NetConnect("127.0.0.1", port), ServerLink::Connection::Failed);
        taken.emplace(::accept(listening.Number(), nullptr, nullptr));
    });
    EXPECT_EQ(link.NetConnect("127.0.0.1", port), ServerLink::Connection::Connected);
    ASSERT_TRUE(taken);
    EXPECT_TRUE(taken->IsOpen());
    EXPECT_EQ(longWaits, 1) << "for a window to be seen meanwhile";
}

/// The connection is made on a thread of its own.
void FailsAConnectionWithoutRoomForItsThreadAsOneWithoutASocket() {
    Listener listener = *Listener::Listen(0, Listener::Reach::Loopback);
    std::vector<Sjis> told;
    ServerLink link([&](const LinkFailure& failure) { told.push_back(failure.detail); });
    ServerLink::Connection connection = ServerLink::Connection::Connected;
    {
        const kit::NoRoomForThreads noRoom;
        connection = link.NetConnect("127.0.0.1", listener.Port());
    }
    EXPECT_EQ(connection, ServerLink::Connection::Failed);
    EXPECT_THAT(told, ElementsAre(Sjis("ソケットが作成できませんでした。")));
    EXPECT_FALSE(link.IsConnected());
    // Tried again with the room back.
    EXPECT_EQ(link.NetConnect("127.0.0.1", listener.Port()), ServerLink::Connection::Connected);
    EXPECT_TRUE(listener.Accept());
    EXPECT_THAT(told, testing::SizeIs(1));
}

TEST(LinkStart, AConnectionWhoseThreadCannotStartIsToldAsOneWithoutASocketAndCanBeTriedAgain) {
    kit::InARunShortOfAddressSpace(FailsAConnectionWithoutRoomForItsThreadAsOneWithoutASocket);
}

TEST(LinkSilence, ClosingTheLinkDuringAWaitEndsTheWaitQuietlyAndLeavesTheLinkToUseAgain) {
    // Work that runs while the windows repaint, such as a logout, may close the link that waits.
    int reports = 0;
    std::vector<bool> woken;
    ServerLink* closing = nullptr;
    ServerLink link([&](const LinkFailure&) { ++reports; },
                    [&](int descriptor, std::chrono::milliseconds bound) {
                        QTimer::singleShot(0, [&] {
                            closing->NetClose();
                            EXPECT_FALSE(closing->IsConnected());
                            EXPECT_EQ(closing->NetConnect("127.0.0.1", 1), ServerLink::Connection::Failed);
                        });
                        woken.push_back(desktop::WaitUntilReadable(descriptor, bound));
                        return woken.back();
                    });
    closing = &link;
    SilentServer server;
    server.Connect(link);

    EXPECT_EQ(link.NetCommand(CommandLine(CommandCode::NewmailCheck)), Reply::Refused);
    EXPECT_THAT(woken, ElementsAre(true));
    EXPECT_EQ(reports, 0);
    EXPECT_FALSE(link.IsConnected());

    SilentServer again;
    again.Connect(link);
    EXPECT_TRUE(link.NetSendFrame(CommandLine(CommandCode::NewmailCheck)));
}

Bytes Framed(const Sjis& payload) {
    Bytes wire;
    ByteWriter(wire).Be16(static_cast<std::uint32_t>(payload.size()));
    wire.insert(wire.end(), payload.View().begin(), payload.View().end());
    return wire;
}

// Each frame has the bound once, however its bytes come: a server that sent a byte now and then would otherwise hold
// the pupil for as long as it liked. A list whose frames keep coming, each within the bound, is read whole.
TEST(LinkSilence, EachFrameMustComeWholeWithinTheBound) {
    using std::chrono::seconds;
    const Bytes reply = Framed(Sjis::FromBytes("030 OK " + std::string(2000, 'x')));
    const Bytes end = Framed(Sjis::FromBytes(kEndOfData));
    std::vector<Bytes> inPieces;
    for (std::size_t at = 0; at < reply.size(); at += 100) {
        const ByteView piece = Slice(ByteView(reply), at, 100);
        inPieces.emplace_back(piece.begin(), piece.end());
    }
    inPieces.push_back(end);
    const std::vector<Bytes> aList = {Framed(Sjis("030 OK")), Framed(Sjis("a")), Framed(Sjis("b")), Framed(Sjis("c")),
                                      end};
    const struct {
        const char* name;
        std::vector<Bytes> pieces;
        /// On the link's clock, before each piece.
        seconds late;
        std::optional<std::vector<Sjis>> read;
    } cases[] = {
        {"a reply a piece every 89 s", inPieces, seconds(89), std::nullopt},
        {"a reply whose pieces come within the bound", inPieces, seconds(4), std::vector<Sjis>{}},
        {"a list a frame a minute", aList, seconds(60), std::vector<Sjis>{"a", "b", "c"}},
    };
    for (const auto& [name, pieces, late, read] : cases) {
        SCOPED_TRACE(name);
        SilentServer server;
        std::size_t sent = 0;
        std::vector<std::chrono::milliseconds> bounds;
        std::chrono::steady_clock::time_point now{};
        int reports = 0;
        ServerLink link([&](const LinkFailure&) { ++reports; },
                        [&](int descriptor, std::chrono::milliseconds bound) {
                            bounds.push_back(bound);
                            // The wait ends at its bound before the piece comes.
                            if (bound < late || sent == pieces.size()) {
                                now += bound;
                                return false;
                            }
                            now += late;
                            EXPECT_TRUE(server.Peer().Send(pieces[sent++]));
                            pollfd polled{.fd = descriptor, .events = POLLIN, .revents = 0};
                            return ::poll(&polled, 1, static_cast<int>(kit::kPatience.count() * 1000)) == 1;
                        });
        link.SetClock([&] { return now; });
        server.Connect(link);

        EXPECT_EQ(link.AskFrames(CommandLine(CommandCode::NewmailCheck)), read);
        EXPECT_EQ(reports, read ? 0 : 1);
        ASSERT_FALSE(bounds.empty());
        EXPECT_EQ(bounds[0], std::chrono::milliseconds(kLongestSilence));
        if (!read) {
            EXPECT_THAT(bounds, ElementsAre(kLongestSilence, kLongestSilence - late));
        }
    }
}

TEST_F(Link, APathFromTheServerStaysInsideTheShare) {
    Connect(link, {{"030 OK", "BBS\\B1\\B0000001.NTD"}, {"030 OK", "..\\secret"}});
    EXPECT_EQ(link.AskPath(CommandLine(CommandCode::BbsReceiveNew), "/share")->Native(), "/share/BBS/B1/B0000001.NTD");
    EXPECT_EQ(link.AskPath(CommandLine(CommandCode::BbsReceiveNew), "/share"), std::nullopt);
}

TEST_F(Link, ADownloadLeavesAWholeNoteOrNothing) {
    const kit::ScratchFolder folder;
    const Sjis note = Sjis::FromBytes(kit::NoteBuilder("あさがお").Encode());
    ClientState state;
    state.currentNoteFolder = folder.Root();
    Connect(state.link, {{"030 OK", note, note, "+++"}, {"030 OK", note, "+++"}, {"030 OK", note}});
    {
        const kit::FailingDisk full({.after = 1});
        EXPECT_EQ(DownloadNote(state, CommandLine(CommandCode::BbsReceiveCopy)), Download::Incomplete);
    }
    EXPECT_EQ(DownloadNote(state, CommandLine(CommandCode::BbsReceiveCopy)), Download::Done)
        << "the frames of the failed copy must have been read";

    kit::DialogDriver dialogs;
    dialogs.Answer("先生を呼んでください。", "ノートサーバとの通信に問題があります。", "はい");
    EXPECT_EQ(DownloadNote(state, CommandLine(CommandCode::BbsReceiveCopy)), Download::Incomplete);
    ASSERT_EQ(ListFiles(folder.Root()).size(), 1U);
    EXPECT_EQ(*ReadText(folder / "NOTED00.NTD"), note);
}

}  // namespace
}  // namespace kuralim::client
