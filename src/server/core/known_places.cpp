#include "server/core/known_places.h"

#include <algorithm>

#include "base/files.h"
#include "base/format.h"

namespace kuralim::server {
namespace {

constexpr std::time_t kRenewAfter = 24 * 3600;

/// A tab or a line end inside would break the file's lines.
bool is_storable(const Sjis& field) {
    return !field.empty() && std::none_of(field.Raw().begin(), field.Raw().end(),
                                          [](char byte) { return static_cast<unsigned char>(byte) < ' '; });
}

}  // namespace

void KnownPlaces::load(const Path& file) {
    const Result<Sjis> contents = ReadText(file);
    const std::lock_guard guard(m_lock);
    m_file = file;
    m_places.clear();
    if (!contents) {
        return;
    }
    for (const Sjis& line : contents->Lines()) {
        const std::vector<Sjis> fields = line.TrimmedRight("\r").Split('\t');
        if (fields.size() == 4 && fields[1].IsDigits() && is_storable(fields[2]) && is_storable(fields[3])) {
            std::vector<Place>& places = m_places[fields[0]];
            if (places.size() < kMostPlaces) {
                places.push_back({fields[2], fields[3], static_cast<std::time_t>(fields[1].ToInt64())});
            }
        }
    }
}

bool KnownPlaces::knows(const Sjis& member, const Sjis& address, const Sjis& pcName, std::time_t now) const {
    const std::lock_guard guard(m_lock);
    const auto found = m_places.find(member);
    return found != m_places.end() && std::any_of(found->second.begin(), found->second.end(), [&](const Place& place) {
               return place.address == address && place.pcName == pcName && now - place.last < kKeptFor;
           });
}

void KnownPlaces::remember(const Sjis& member, const Sjis& address, const Sjis& pcName, std::time_t now) {
    if (!is_storable(address) || !is_storable(pcName)) {
        return;
    }
    {
        const std::lock_guard guard(m_lock);
        if (m_file.empty()) {
            return;
        }
        std::vector<Place>& places = m_places[member];
        const auto same = std::find_if(places.begin(), places.end(), [&](const Place& place) {
            return place.address == address && place.pcName == pcName;
        });
        const bool isFresh = same != places.end() && now - same->last < kRenewAfter && now >= same->last;
        if (!isFresh) {
            // Put in before the old one goes, so that a lack of memory forgets no place.
            const bool isKnown = same != places.end();
            const auto old = same - places.begin();
            places.insert(places.begin(), {address, pcName, now});
            if (isKnown) {
                places.erase(places.begin() + old + 1);
            }
            std::erase_if(places, [&](const Place& place) { return now - place.last >= kKeptFor; });
            if (places.size() > kMostPlaces) {
                places.resize(kMostPlaces);
            }
            ++m_changes;
        }
        // A write that failed is tried again at the next proof, whoever's it is.
        if (m_changes == m_written) {
            return;
        }
    }
    write_pending();
}

void KnownPlaces::write_pending() {
    // Logins that come together leave one write between them; whoever writes takes every change made so far.
    const std::lock_guard writing(m_writing);
    std::uint64_t changes = 0;
    Sjis contents;
    Path file;
    {
        const std::lock_guard guard(m_lock);
        changes = m_changes;
        contents = text();
        file = m_file;
    }
    // Only a nuisance if it fails: the places are still known until a restart, and the file is written again later.
    if (changes > m_written && ReplaceFile(file, contents, Sharing::Group)) {
        m_written = changes;
    }
}

Sjis KnownPlaces::text() const {
    Sjis contents;
    for (const auto& [member, places] : m_places) {
        for (const Place& place : places) {
            contents += Format("%s\t%d\t%s\t%s\r\n", member, place.last, place.address, place.pcName);
        }
    }
    return contents;
}

}  // namespace kuralim::server
