#pragma once

#include <mutex>
#include <optional>

#include "formats/spool_set.h"
#include "server/services/storing.h"

namespace kuralim::server {

enum class SpoolFolder { Send, Receive, Hold };

/// The server's side of the mail spool. Safe from any thread.
class Spool {
public:
    explicit Spool(Server& server) : m_server(server) {}

    /// Empty when the school has no spool.
    Path folder(SpoolFolder which) const;
    /// The same, made when it is missing.
    Path prepared_folder(SpoolFolder which) const;
    std::vector<SpoolSet> sets(SpoolFolder which) const;

    /// Writes a whole set under a new number, or nothing. `beforeMarker` runs while the set lies there unmarked, which
    /// nothing that takes sets sees: where it fails or throws, the set is removed again.
    Status write_set(SpoolFolder which, const Sjis& header, const NoteWriter& note = {},
                     const std::function<Status()>& beforeMarker = {});
    /// Leaves a record for the gateway, with INET and VERS. Nothing is written without an address in TOXI.
    Status send(SpoolKind kind, TaggedRecord record, const NoteWriter& note = {});

private:
    Result<SpoolSet> claim(const Path& folder);
    std::int32_t spool_seq_next();

    Server& m_server;
    std::mutex spool_seq_lock;
    std::optional<std::int32_t> m_sequence;
};

}  // namespace kuralim::server
