#pragma once

#include <atomic>
#include <ctime>
#include <map>
#include <mutex>
#include <vector>

#include "base/path.h"
#include "base/sjis.h"

namespace kuralim::server {

/// The PCs, by address and name, where each member has proved the password lately. A guess from elsewhere must not
/// hold the member at such a PC. Kept in a file of the server's own, so that a restart forgets nothing.
///
/// The file has a line for each place: the member's key, the time of the last proof there in seconds since 1970, the
/// address and the PC's name, separated by tabs. Places are forgotten after `kKeptFor` without a proof, and a member
/// keeps the `kMostPlaces` latest. Safe from any thread.
class KnownPlaces {
public:
    static constexpr std::time_t kKeptFor = 8 * 7 * 24 * 3600;
    static constexpr std::size_t kMostPlaces = 8;

    /// Reads the file if there is one; a missing or damaged file knows fewer places.
    void load(const Path& file);
    bool knows(const Sjis& member, const Sjis& address, const Sjis& pcName, std::time_t now) const;
    /// Notes a right proof, and writes the file when the place is new or was last noted a day ago or more, or when an
    /// earlier write failed.
    void remember(const Sjis& member, const Sjis& address, const Sjis& pcName, std::time_t now);
    /// Writes the file if a change is not in it yet, as at a stop after a write failed.
    void write_pending();

private:
    struct Place {
        Sjis address;
        Sjis pcName;
        std::time_t last = 0;
    };

    Sjis text() const;

    mutable std::mutex m_lock;  ///< Guards the members below.
    Path m_file;
    std::map<Sjis, std::vector<Place>> m_places;
    std::uint64_t m_changes = 0;

    std::mutex m_writing;  ///< Held while the file is written, and while m_written changes.
    std::atomic<std::uint64_t> m_written = 0;
};

}  // namespace kuralim::server
