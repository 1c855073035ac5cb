#pragma once

#include <compare>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "base/sjis.h"

namespace kuralim {

/// A file name as Kuralim spells it. "\" and "/" both separate, case does not matter on lookup, and "X:" leads to the
/// folder that stands for drive X. The spelling is kept as given; only Native() asks the disk.
class Path {
public:
    Path() = default;
    /// From a stored file, a setting or the wire.
    Path(const Sjis& text) : m_utf8(text.Utf8()) {}
    template <std::size_t N>
    Path(const char (&literal)[N]) : m_utf8(literal, N - 1) {}
    /// From the command line, the environment or the system.
    static Path FromUtf8(std::string utf8);

    bool empty() const { return m_utf8.empty(); }
    /// As spelt, for stored files, the wire and messages.
    Sjis Text() const { return Sjis::FromUtf8(m_utf8); }
    const std::string& Utf8() const { return m_utf8; }
    /// For system calls, Qt and other programs' command lines: "/" throughout, and each name that exists spelt as the
    /// disk spells it (an exact match first), so that a second spelling is never created.
    std::string Native() const;
    /// Native(), and whether the name was there as it gives it when it looked; false where it did not look.
    std::string Native(bool& there) const;
    /// This path, whose last name the caller knows to be the only spelling of it on the disk, or to have no spelling
    /// there at all: it has just listed the folder, or made the name. Native() then looks for the folder alone, where
    /// each look for a missing name would try every spelling of it. Paths made from it look again.
    Path Known() const;

    /// Joins with one separator: "/" if this path has one and no "\", else "\". An empty side gives the other.
    Path operator/(const Path& below) const;
    /// Appends to the last name, without a separator.
    Path operator+(const Sjis& suffix) const { return FromUtf8(m_utf8 + suffix.Utf8()); }

    /// Empty for a single name; a root is its own parent.
    Path Parent() const;
    /// The last name, without any folder. Unlike Name(), it loses nothing of a name that CP932 cannot hold.
    Path Leaf() const;
    Sjis Name() const { return Leaf().Text(); }
    /// The name without its extension.
    Sjis Stem() const;
    /// With its dot, as spelt; empty when there is none.
    Sjis Extension() const;
    /// `extension` has its dot; compared without case.
    bool HasExtension(const Sjis& extension) const { return Extension().EqualsNoCase(extension); }
    Path WithExtension(const Sjis& extension) const;
    /// The names between the separators, without empty ones and ".".
    std::vector<Sjis> Components() const;

    /// Begins with a separator or a drive.
    bool IsAbsolute() const;
    /// The upper-case letter of a leading "X:", else zero.
    char Drive() const;
    /// The same place by spelling, whatever the case and the separators.
    bool SameAs(const Path& other) const;
    /// `folder` itself or something below it, by spelling; never true for a path with "..".
    bool IsWithin(const Path& folder) const;

    /// Exact spelling.
    friend bool operator==(const Path& left, const Path& right) { return left.m_utf8 == right.m_utf8; }
    friend std::strong_ordering operator<=>(const Path& left, const Path& right) {
        return left.m_utf8.compare(right.m_utf8) <=> 0;
    }

private:
    std::string m_utf8;
    bool m_isKnown = false;
};

/// Whether outside text may be used as one file name: not empty, not ".", and without "..", a separator (which
/// includes "¥"), a colon or a control byte.
bool IsPlainName(const Sjis& name);

/// Whether outside text stays below the folder it is joined to: no leading separator, no ".." among its names, no
/// colon and no control byte.
bool IsSafeRelativePath(const Sjis& text);

/// Matches a name against a pattern with "*" and "?", without case. "*.*" matches every name.
bool MatchesWildcard(const Sjis& name, const Sjis& pattern);

std::ostream& operator<<(std::ostream& stream, const Path& path);

}  // namespace kuralim
