#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "base/path.h"
#include "base/sjis.h"
#include "formats/frame.h"
#include "formats/tagged_record.h"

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

/// The client's one connection to the server: one command and its reply at a time, on the window thread, without
/// time-outs. The first failure is reported and closes the connection; from then on every call fails quietly until
/// the next `NetConnect`.
class ServerLink {
public:
    enum class Connection { Connected, Failed, Refused };

    explicit ServerLink(std::function<void(const LinkFailure&)> report = {}) : m_report(std::move(report)) {}

    /// `Refused` means that no server listens there, and is left to the caller to report.
    Connection NetConnect(const Sjis& address, int port);
    void NetClose();
    /// Tells the end of a list from a failure.
    bool IsConnected() const { return m_channel.has_value(); }

    /// A payload that does not fit a frame is refused and leaves the link as it is.
    bool NetSendFrame(ByteView payload);
    bool NetSendFrame(const Sjis& text) { return NetSendFrame(text.View()); }
    /// A file as data frames, and "+++".
    bool SendData(ByteView data);
    /// The next frame that is not empty. Nothing at "+++" and on failure.
    std::optional<Sjis> NetRecvFrame();
    /// The next line of the data frames, without its line end. Nothing at "+++" and on failure.
    std::optional<Sjis> NetReadLine();

    Reply NetCommand(const Sjis& command);
    bool Accepts(const Sjis& command) { return NetCommand(command) != Reply::Refused; }
    /// Sends one frame and gives the one that answers it; empty on failure.
    Sjis Ask(const Sjis& text);

    // Each gives the whole list that answers a command, or nothing if it was refused or the link failed midway.
    std::optional<std::vector<Sjis>> AskLines(const Sjis& command);
    std::optional<std::vector<Sjis>> AskFrames(const Sjis& command);
    std::optional<std::vector<CTagRecord>> AskRecords(const Sjis& command);

    /// The file below `networkPath` that the server names in answer to `command`.
    std::optional<Path> AskPath(const Sjis& command, const Path& networkPath);

    Reply NetLogout() { return NetCommand("011 LOGOUT"); }
    bool HasNewMail() { return NetCommand("90 NEWMAIL-CHECK") == Reply::OkWithNews; }

private:
    using ItemReader = std::optional<Sjis> (ServerLink::*)();

    std::optional<std::vector<Sjis>> AskList(const Sjis& command, ItemReader read);
    void Fail(const LinkFailure& failure);

    std::function<void(const LinkFailure&)> m_report;
    std::optional<FrameChannel> m_channel;
    Sjis m_unreadText;
    bool m_listEnded = false;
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

}  // namespace kuralim::client
