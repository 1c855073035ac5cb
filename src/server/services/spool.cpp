#include "server/services/spool.h"

#include <optional>

#include "base/files.h"
#include "formats/frame.h"

namespace kuralim::server {
namespace {

constexpr std::int32_t kMaxSequence = 999999;
constexpr int kMaxClaims = 10000;

}  // namespace

Path Spool::folder(SpoolFolder which) const {
    const Path& root = m_server.config.spoolPath;
    const Path names[] = {"SEND", "RECEIVE", "HOLD"};
    return root.empty() ? root : root / names[static_cast<int>(which)];
}

Path Spool::prepared_folder(SpoolFolder which) const {
    Path path = folder(which);
    if (!path.empty()) {
        m_server.make_folder(path);
    }
    return path;
}

std::vector<SpoolSet> Spool::sets(SpoolFolder which) const {
    const Path path = folder(which);
    return path.empty() ? std::vector<SpoolSet>() : SpoolSet::List(path);
}

std::int32_t Spool::spool_seq_next() {
    const std::int32_t last = m_sequence ? *m_sequence : m_server.config.file.GetInt("Internet", "SeqNumber");
    m_sequence = last < 0 || last >= kMaxSequence ? 0 : last + 1;
    return *m_sequence;
}

Result<SpoolSet> Spool::claim(const Path& folder) {
    const std::lock_guard guard(spool_seq_lock);
    Status claimed = Status::Error(folder.empty() ? ENOENT : EEXIST);
    for (int attempt = 0; attempt < kMaxClaims && claimed.IsExisting(); ++attempt) {
        SpoolSet set(folder, spool_seq_next());
        claimed = set.Claim();
        if (claimed) {
            try {
                m_server.config.file.SetInt("Internet", "SeqNumber", *m_sequence).Ignore();
                return set;
            } catch (...) {
                // An empty header of a set that never comes would stay for good.
                set.Remove().Ignore();
                throw;
            }
        }
    }
    return claimed;
}

Status Spool::write_set(SpoolFolder which, const Sjis& header, const NoteWriter& note,
                        const std::function<Status()>& beforeMarker) {
    const Result<SpoolSet> set = claim(prepared_folder(which));
    Status written = set.Error();
    Status stepped;
    // An unmarked set, which nothing takes, would stay for good: where its marker cannot be put in place, memory may
    // still be short as it goes.
    std::optional<PreparedRemoval> removeHeader;
    std::optional<PreparedRemoval> removeNote;
    const auto takeBack = [&] {
        if (removeNote) {
            removeNote->Remove().Ignore();
            removeHeader->Remove().Ignore();
        } else if (set) {
            set->Remove().Ignore();
        }
    };
    try {
        if (written) {
            removeHeader.emplace(set->Header());
            removeNote.emplace(set->Note());
        }
        if (written && note) {
            written = note(set->Note());
        }
        if (written) {
            written = set->Complete(header, [&] { return stepped = beforeMarker ? beforeMarker() : Status(); });
        }
    } catch (...) {
        takeBack();
        throw;
    }
    // Once the marker is there nothing more may fail: the set is on its way, and its sender is told so.
    if (!written) {
        takeBack();
        // A failure of the caller's own step is the caller's to tell.
        if (stepped) {
            console_error(Format("Cannot write to the spool %s: %s", folder(which), Sjis::FromUtf8(written.Message())));
        }
    }
    return written;
}

Status Spool::send(SpoolKind kind, TaggedRecord record, const NoteWriter& note) {
    if (record.Get("TOXI").empty()) {
        return Status::Error(EDESTADDRREQ);
    }
    record["INET"] = SpoolKindText(kind);
    record["VERS"] = kServerVersion;
    const std::optional<Sjis> header = m_server.build_record(record, kMaxFramePayload);
    return header ? write_set(SpoolFolder::Send, *header, note) : Status::Error(EMSGSIZE);
}

}  // namespace kuralim::server
