#pragma once

#include "client/shell/link/server_link.h"

// The server's commands for the user's mailbox. `file` is the FILE of a received mail.
namespace kuralim::client {

inline std::optional<std::vector<CTagRecord>> NetMailList(ServerLink& link) {
    return link.AskRecords("110 MAIL-LIST");
}

/// The mail that the user has sent.
inline std::optional<std::vector<CTagRecord>> NetMailStatus(ServerLink& link) {
    return link.AskRecords("140 MAIL-STATUS");
}

/// Also marks the mail as read.
inline std::optional<Path> NetFetchMailPath(ServerLink& link, const Sjis& file, const Path& networkPath) {
    return link.AskPath("135 MAIL-NRECIVE " + file, networkPath);
}

inline bool NetMailDelete(ServerLink& link, const Sjis& file) {
    return link.Accepts("150 MAIL-DELETE " + file);
}

/// The header record and the note follow.
inline bool NetMailSend(ServerLink& link) {
    return link.Accepts("120 MAIL-SEND");
}

}  // namespace kuralim::client
