#pragma once

#include <optional>

#include "publishing/core/settings/entry.h"

namespace kuralim::publishing {

/// Which parts of an author's name the site shows.
struct Privacy {
    bool showsSurname = false;
    bool showsGivenName = false;

    /// "ON" shows both, "FIRST" the given name, "LAST" the surname; any other value hides both.
    static Privacy Parse(const Sjis& value);
    Sjis Text() const;

    bool HidesAll() const { return !showsSurname && !showsGivenName; }
    /// What may be shown of `name`. A name that cannot be split is shown whole or as "?", never in part.
    Sjis Apply(const Sjis& name) const;
};

/// A name, split at its first full-width blank or else at its first blank.
struct SplitName {
    Sjis surname;
    Sjis separator;
    Sjis givenName;

    static std::optional<SplitName> Of(const Sjis& name);
};

Privacy StandardPrivacy(const IniText& settings);

/// The entry's own rule where it has one in force, else the standard.
Privacy ResolveNamePrivacy(const IniText& settings, Entry entry);

}  // namespace kuralim::publishing
