#pragma once

#include "server/services/databases/database_call.h"

namespace kuralim::server {

/// Takes a client's frames up to "+++" into `file`, without the lock; false when the connection is lost first.
/// `handler` names the transfer in the debug log.
inline bool receive_upload(DatabaseCall& call, FileReplacement& file, Trace category, const Sjis& handler) {
    Server& server = call.server;
    server.debug(category, LogLevel::Detail, "%s::送信開始 filename=%s", handler, file.TemporaryPath());
    server.debug(category, LogLevel::Data, ">>> ...");
    const bool whole = call.unlocked([&] { return call.client.receive_file(file); });
    server.debug(category, LogLevel::Data, ">>> +++");
    server.debug(category, LogLevel::Detail, "%s::送信終了", handler);
    return whole;
}

}  // namespace kuralim::server
