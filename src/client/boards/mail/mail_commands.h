#pragma once

#include "client/shell/link/server_link.h"

// The server's commands for the user's mailbox. `file` is the FILE of a received mail.
namespace kuralim::client {

inline std::optional<std::vector<CTagRecord>> NetMailList(ServerLink& link) {
    return link.AskRecords(CommandLine(CommandCode::MailList));
}

/// The mail that the user has sent.
inline std::optional<std::vector<CTagRecord>> NetMailStatus(ServerLink& link) {
    return link.AskRecords(CommandLine(CommandCode::MailStatus));
}

/// Also marks the mail as read.
inline std::optional<Path> NetFetchMailPath(ServerLink& link, const Sjis& file, const Path& networkPath) {
    return link.AskPath(CommandLine(CommandCode::MailReceiveNew, file), networkPath);
}

inline bool NetMailDelete(ServerLink& link, const Sjis& file) {
    return link.Accepts(CommandLine(CommandCode::MailDelete, file));
}

/// The header record and the note follow.
inline bool NetMailSend(ServerLink& link) {
    return link.Accepts(CommandLine(CommandCode::MailSend));
}

}  // namespace kuralim::client
