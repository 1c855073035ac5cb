#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/profile.h"
#include "formats/tagged_record.h"
#include "server/core/log.h"

namespace kuralim::server {

struct SchoolIdentity {
    Sjis name;
    Sjis englishName;
    Sjis prefecture;
    Sjis city;
    std::uint32_t tel = 0;  ///< The telephone number identifies a school among all others.
    std::int32_t kind = 0;

    /// Ten digits, as records and replies carry it.
    Sjis tel_text() const { return Format("%010lu", tel); }
    bool has_tel(const Sjis& text) const;
    /// Sets SCLT, SCLN, SCLE, SCLP, SCLC and ATTR.
    void put_tags(TaggedRecord& record) const;
};

/// The settings of NOTESYS.INI that are read at start-up. Only the atomic ones change while the server runs.
struct Config {
    /// Reads the settings and checks that their folders exist.
    std::optional<Fatal> load(const Path& folder);
    /// What a reset reads again.
    void reload();
    /// The folders and settings files that the server cannot read or write, each with its reason.
    std::vector<Sjis> problems() const;

    /// HomePath\Unnnnnn
    Path home_folder(std::uint32_t userId) const;
    /// The school's own mail address now; empty when it has none.
    Sjis own_address() const { return file.Get("Internet", "ADRS"); }

    Path programFolder;
    Profile file;  ///< NOTESYS.INI, for the keys that are read when they are needed.
    SchoolIdentity school;
    Path kuralimPath;   ///< The index files of mailboxes, boards and databases.
    Path networkPath;   ///< Their notes, which clients read directly.
    Path noteDataPath;  ///< The users' own notes.
    Path homePath;
    Path spoolPath;  ///< May be empty.
    Path logDir;
    std::uint16_t port = 0;
    bool natUse = false;
    std::atomic<bool> ipMode = false;
    std::atomic<bool> noInternetMail = false;
    std::atomic<int> availableDiskSize = 0;  ///< In MB.
    std::atomic<int> internetAccessMode = 0;
};

}  // namespace kuralim::server
