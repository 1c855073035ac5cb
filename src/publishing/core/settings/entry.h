#pragma once

#include "base/ini_text.h"

// The layout of KRWEBGEN.INI. See docs/settings/krwebgen.md.

namespace kuralim::publishing {

inline constexpr char kStandardSection[] = "STANDARD";

enum class Section { Databases, Boards };

/// "DB" or "BBS". In lower case it names the section's folder in the site.
Sjis SectionName(Section section);

inline Sjis OnOff(bool on) {
    return on ? Sjis("ON") : Sjis("OFF");
}

/// One board or database, by its group number in the server's directory.
struct Entry {
    Section section = Section::Databases;
    int number = 0;

    /// `key` is given without the entry's number.
    Sjis Get(const IniText& settings, const Sjis& key, const Sjis& fallback = {}) const;
    bool IsOn(const IniText& settings, const Sjis& key) const { return Get(settings, key) == "ON"; }
    bool IsOff(const IniText& settings, const Sjis& key) const { return Get(settings, key) == "OFF"; }
    void Set(IniText& settings, const Sjis& key, const Sjis& value) const;
    void Remove(IniText& settings, const Sjis& key) const;

    /// Whether a conversion has put it on the site and none has taken it off since.
    bool WasConverted(const IniText& settings) const { return !Get(settings, "CHANGEDAY").empty(); }
    /// Whether the next conversion has to write it anew even if its notes have not changed.
    bool NeedsRebuild(const IniText& settings) const { return Get(settings, "SPEFLG").ToInt() == 1; }
    void SetNeedsRebuild(IniText& settings, bool needed) const { Set(settings, "SPEFLG", Sjis::Number(needed)); }

    /// Such as "n00000a".
    Sjis FolderName() const;
    /// Its folder as an address from the site root, such as "db/n00000a".
    Sjis Address() const { return SectionName(section).Lower() + "/" + FolderName(); }
};

}  // namespace kuralim::publishing
