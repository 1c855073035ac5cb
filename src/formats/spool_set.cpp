#include "formats/spool_set.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "base/file.h"
#include "base/files.h"
#include "base/format.h"

namespace kuralim {
namespace {

constexpr std::size_t kMaxHeaderSize = 65536;

}  // namespace

Sjis SpoolKindText(SpoolKind kind) {
    return Sjis::Repeat(static_cast<char>(kind), 1);
}

SpoolSet::SpoolSet(const Path& folder, std::int32_t number) : m_base(folder / Format("B%07ld", number)) {}

std::vector<SpoolSet> SpoolSet::List(const Path& folder) {
    std::vector<std::pair<std::time_t, Path>> markers;
    for (const FileInfo& marker : ListFiles(folder, "*.Q")) {
        markers.emplace_back(CreationTime(marker.path), marker.path);
    }
    std::sort(markers.begin(), markers.end());
    std::vector<SpoolSet> sets;
    sets.reserve(markers.size());
    for (const auto& [created, marker] : markers) {
        sets.emplace_back(marker.WithExtension(""));
    }
    return sets;
}

Result<Sjis> SpoolSet::ReadHeader() const {
    const Result<Bytes> bytes = ReadFile(Header(), kMaxHeaderSize);
    if (!bytes) {
        return bytes.Error();
    }
    // A record ends by its lengths, so a zero byte inside a value is the record's own.
    return Sjis::FromBytes(*bytes);
}

Status SpoolSet::Claim() const {
    if (Exists(Marker()) || Exists(Note())) {
        return Status::Error(EEXIST);
    }
    return File::Open(Header(), File::Mode::CreateNew).Error();
}

Status SpoolSet::Complete(const Sjis& header, const std::function<Status()>& beforeMarker) const {
    if (const Status written = ReplaceFile(Header(), header); !written) {
        return written;
    }
    FileReplacement marker(Marker());
    // All that may throw, short of memory, comes before the caller's step, which a throw after it would undo.
    if (const Status ready = marker.PrepareCommit(); !ready) {
        return ready;
    }
    if (const Status stepped = beforeMarker ? beforeMarker() : Status(); !stepped) {
        return stepped;
    }
    return marker.Commit();
}

Status SpoolSet::CopyTo(const Path& folder) const {
    for (const Path& file : {Note(), Header(), Marker()}) {
        if (const Status copied = Exists(file) ? CopyFile(file, folder / file.Leaf()) : Status(); !copied) {
            return copied;
        }
    }
    return {};
}

Status SpoolSet::Remove() const {
    if (const Status removed = RemoveFile(Marker()); !removed && !removed.IsNotFound()) {
        return removed;
    }
    Status outcome;
    for (const FileInfo& file : ListFiles(m_base.Parent(), m_base.Name() + ".*")) {
        if (const Status removed = RemoveFile(file.path); !removed) {
            outcome = removed;
        }
    }
    return outcome;
}

std::time_t CreationTime(const Path& file) {
    struct statx status = {};
    if (statx(AT_FDCWD, file.Native().c_str(), 0, STATX_BTIME | STATX_MTIME, &status) != 0) {
        return 0;
    }
    return (status.stx_mask & STATX_BTIME) != 0 ? status.stx_btime.tv_sec : status.stx_mtime.tv_sec;
}

}  // namespace kuralim
