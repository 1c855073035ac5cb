#pragma once

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/path.h"
#include "base/sjis.h"
#include "base/steady_clock.h"
#include "formats/command_table.h"
#include "formats/frame.h"
#include "formats/server_reply.h"
#include "formats/tagged_record.h"

class QObject;

namespace kuralim::client {

using CTagRecord = TaggedRecord;

enum class Reply {
    Refused,     ///< Also when the link has failed.
    Ok,          ///< "030 OK".
    OkWithNews,  ///< "040", which announces new mail, and then "030 OK".
};

/// What the teacher is told when the network fails.
struct LinkFailure {
    Sjis advice;
    Sjis detail;
};

/// How long the server may stay silent while the client waits for it, before the connection counts as lost. Longer
/// than the longest wait that the server makes itself: the minute for which it may hold a password under guessing.
inline constexpr std::chrono::seconds kLongestSilence{90};

/// How many times in a row a connection closed before the login is joined again, before it counts as lost.
inline constexpr int kMostRejoins = 3;

/// Waits until `descriptor` can be read, for at most `bound`; whether it can be read.
using AwaitBytes = std::function<bool(int descriptor, std::chrono::milliseconds bound)>;

/// The client's one connection to the server: one command and its reply at a time, on the window thread. The first
/// failure is reported and closes the connection; from then on every call fails quietly until the next `NetConnect`.
/// A server that stays silent for `silence`, takes nothing in for as long, or has not sent the whole of a frame within
/// it, has failed; frames that keep flowing, as in a long transfer, keep it alive. While it waits long, either way, the
/// windows repaint but take no input, and commands from other programs wait; an exchange that work run meanwhile tries
/// to begin fails quietly.
class ServerLink {
public:
    enum class Connection { Connected, Failed, Refused };

    /// By default waits on an event loop of the window thread; `await` is for replies only.
    explicit ServerLink(std::function<void(const LinkFailure&)> report = {}, AwaitBytes await = {},
                        std::chrono::milliseconds silence = kLongestSilence);
    /// The channel's sends call back into the link.
    ServerLink(const ServerLink&) = delete;
    ServerLink& operator=(const ServerLink&) = delete;
    ~ServerLink();

    /// `Refused` means that no server listens there, and is left to the caller to report. The windows repaint while
    /// it connects, and a connection begun meanwhile fails.
    Connection NetConnect(const Sjis& address, int port);
    /// Until the login is done, a connection that the server closes is joined again: the link connects anew,
    /// `rejoin` repeats on it the steps of the login so far, and the exchange is tried again, up to kMostRejoins
    /// times in a row. A server makes room for a new connection by closing one that has no login yet, so a pupil
    /// who takes a while in a dialog is not told of a lost connection. An exchange of the login and all the rejoins
    /// it leads to end within the link's bound for silence, so a server that closes each connection just before
    /// that bound does not hold the pupil for it again and again. Empty once the login is done.
    void SetRejoin(std::function<bool()> rejoin);
    /// While the login runs, the waits for the server that follow one another without a word to the pupil end
    /// together within the bound for silence, which starts again only when a window is shown or the pupil presses a
    /// key or a button: a server that answers each step just in time holds the pupil for the bound once, not once
    /// for every step.
    void StartLoginClock();
    void StopLoginClock();
    /// The clock that the bounds for silence are counted on; SteadyNow unless a test sets another, which then also
    /// brings its own wait.
    void SetClock(std::function<std::chrono::steady_clock::time_point()> now);
    /// Called when the server has not answered, or taken the connection, within a quick reply, before the windows
    /// repaint, for a window that should be seen while the link waits: shown there, it takes no input either.
    void SetBeforeLongWait(std::function<void()> show);
    void NetClose();
    /// Tells the end of a list from a failure.
    bool IsConnected() const { return m_channel.has_value() && !m_closeAfterWait; }

    /// A payload that does not fit a frame is refused and leaves the link as it is.
    bool NetSendFrame(ByteView payload);
    bool NetSendFrame(const Sjis& text) { return NetSendFrame(text.View()); }
    /// For a command that has no reply.
    bool NetSendFrame(const CommandLine& command) { return NetSendFrame(command.Text()); }
    /// A file as data frames, and "+++".
    bool SendData(ByteView data);
    /// The next frame that is not empty. Nothing at "+++" and on failure.
    std::optional<Sjis> NetRecvFrame();
    /// The next line of the data frames, without its line end. Nothing at the end of the list, which is the frame
    /// "+++" or a line that begins "+++", and on failure.
    std::optional<Sjis> NetReadLine();

    Reply NetCommand(const CommandLine& command);
    bool Accepts(const CommandLine& command) { return NetCommand(command) != Reply::Refused; }
    /// Sends the command and reads the frame that answers it; no reply on failure.
    ServerReply Ask(const CommandLine& command) { return Answer(command.Text()); }
    /// For a command that `make` writes again for a connection that was joined anew, such as a proof.
    ServerReply Ask(const std::function<CommandLine()>& make);
    /// The same for a frame that a command asked for, such as a record.
    ServerReply Answer(const Sjis& frame);

    // Each gives the whole list that answers a command, or nothing if it was refused or the link failed midway.
    std::optional<std::vector<Sjis>> AskLines(const CommandLine& command);
    std::optional<std::vector<Sjis>> AskFrames(const CommandLine& command);
    std::optional<std::vector<CTagRecord>> AskRecords(const CommandLine& command);

    /// The file below `networkPath` that the server names in answer to `command`.
    std::optional<Path> AskPath(const CommandLine& command, const Path& networkPath);

    Reply NetLogout() { return NetCommand(CommandLine(CommandCode::Logout)); }
    bool HasNewMail() { return NetCommand(CommandLine(CommandCode::NewmailCheck)) == Reply::OkWithNews; }

private:
    using ItemReader = std::optional<Sjis> (ServerLink::*)();

    std::optional<std::vector<Sjis>> AskList(const CommandLine& command, ItemReader read);
    ServerReply Answer(const std::function<Sjis()>& make);
    /// Sends the frame and reads the first frame of its reply.
    std::optional<Sjis> Exchange(const std::function<Sjis()>& make);
    ServerReply AnswerInLogin(const std::function<Sjis()>& make);
    /// How long the next wait for the server may take, and when it ends.
    std::chrono::milliseconds WaitBound() const;
    std::chrono::steady_clock::time_point WaitEnd(std::chrono::steady_clock::time_point now) const;
    /// `error` tells a connection that the server closed, which may be joined again, from one that stayed silent.
    void Fail(const LinkFailure& failure, int error = ETIMEDOUT);
    bool MayRejoin() const;
    bool Rejoin();
    /// Closes the channel now when NetClose was called during the wait that just ended.
    bool ClosedMeanwhile();

    std::function<void(const LinkFailure&)> m_report;
    AwaitBytes m_await;
    std::function<void()> m_beforeLongWait;
    std::chrono::milliseconds m_silence;
    std::optional<FrameChannel> m_channel;
    Sjis m_unreadText;
    bool m_listEnded = false;
    /// While a reply is awaited, no other exchange may begin.
    bool m_awaiting = false;
    /// NetClose was called while a reply was awaited.
    bool m_closeAfterWait = false;
    Sjis m_address;
    int m_port = 0;
    /// The login under way, for a connection that the server closes before it is done: the link joins it again,
    /// repeats the login so far on it and sends again the exchange that was cut off.
    struct Login {
        enum class Step {
            Idle,       ///< No exchange of the login is under way.
            Asking,     ///< An exchange that may be sent again on a connection joined anew.
            Repeating,  ///< The steps so far are repeated on a connection joined anew.
        };
        /// Repeats the steps of the login so far; empty once the login is done.
        std::function<bool()> repeat;
        Step step = Step::Idle;
        int triesLeft = kMostRejoins;
        /// The server closed the connection during a step, which was not reported.
        bool closedQuietly = false;
        /// A failure was reported during the rejoin.
        bool told = false;
        /// By when the exchange under way, its rejoins included, must have its reply.
        std::optional<std::chrono::steady_clock::time_point> deadline;
    };
    Login m_login;
    /// Watches for what restarts the login clock, while it runs.
    std::unique_ptr<QObject> m_loginClock;
    std::chrono::steady_clock::time_point m_loginClockEnd;
    /// By when the frame being read must have come whole.
    std::optional<std::chrono::steady_clock::time_point> m_frameDeadline;
    std::function<std::chrono::steady_clock::time_point()> m_now = SteadyNow;
};

/// One entry of a tagged record that is written in a given order: tag, three-digit length and value.
Sjis TagEntry(const Sjis& tag, const Sjis& value);
/// The same, or nothing for an empty value.
Sjis OptionalTagEntry(const Sjis& tag, const Sjis& value);
/// "HEAD", the entries and "++++".
Sjis RecordOf(const Sjis& entries);
/// The records of uploads and of address-book changes travel with a zero byte after them.
inline Sjis Terminated(const Sjis& text) {
    return text + '\0';
}
inline CommandLine Terminated(CommandLine command) {
    return std::move(command += Terminated(Sjis()));
}

}  // namespace kuralim::client
