#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <vector>

#include "base/path.h"
#include "base/result.h"
#include "formats/tagged_record.h"

// Mail on its way between the server and the gateway. See docs/server-files.md.

namespace kuralim {

/// The first character of a set's INET tag.
enum class SpoolKind : char {
    Mail = '1',
    BoardPost = '2',
    AddressRecord = '3',
    PostRemoval = '4',
    DirectoryControl = '5',
    BoardComment = '6',
    UncleanMail = '9',
};

Sjis SpoolKindText(SpoolKind kind);

/// Files of one base name: a tagged record (.HDR), perhaps a note (.NTD), and an empty marker (.Q). The marker is
/// written last and removed first, so a set that has one is whole.
class SpoolSet {
public:
    /// `base` has no extension.
    explicit SpoolSet(Path base) : m_base(std::move(base)) {}
    /// The set "Bnnnnnnn" of a folder.
    SpoolSet(const Path& folder, std::int32_t number);

    /// The sets of a folder that have their marker, oldest first, then by name.
    static std::vector<SpoolSet> List(const Path& folder);

    const Path& Base() const { return m_base; }
    Path Header() const { return m_base + ".HDR"; }
    Path Note() const { return m_base + ".NTD"; }
    Path Marker() const { return m_base + ".Q"; }

    Result<Sjis> ReadHeader() const;

    /// Takes the name by creating an empty header. Fails with IsExisting() while any file of the name is there.
    Status Claim() const;
    /// Writes the header and then the marker. The note, if there is one, must already be in place. `beforeMarker` runs
    /// once only the marker's rename is left, which needs no room on the disk and cannot throw; where it fails or
    /// throws, the set stays unmarked.
    Status Complete(const Sjis& header, const std::function<Status()>& beforeMarker = {}) const;

    /// Copies the files that exist into `folder`, replacing those of the same name.
    Status CopyTo(const Path& folder) const;
    /// Removes every file of the base name.
    Status Remove() const;

private:
    Path m_base;
};

/// When a file was made or, where the disk does not say, last changed; 0 for a missing file.
std::time_t CreationTime(const Path& file);

}  // namespace kuralim
