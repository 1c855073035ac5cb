#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/sjis.h"

namespace kuralim {

/// The contents of an INI file in memory.
///
/// Names compare without case, and the first of two equal ones counts. Blanks around names and values, and one pair of
/// quotes around a value, are not part of them. Lines that are not changed, comments among them, are written back byte
/// for byte.
class IniText {
public:
    struct Entry {
        Sjis key;
        Sjis value;
    };

    IniText() = default;
    /// A copy is other contents: it gets an identity of its own (see Identity).
    IniText(const IniText& other);
    IniText(IniText&& other) noexcept;
    /// Both count as a change (see Revision).
    IniText& operator=(const IniText& other);
    IniText& operator=(IniText&& other) noexcept;
    ~IniText() = default;

    static IniText Parse(const Sjis& text);
    Sjis Text() const;
    /// Text() in pieces of 64 KB, the last shorter, for a file too big to copy whole once more. A line may be cut.
    void WriteText(const std::function<void(std::string_view piece)>& write) const;
    /// Whether Text() is `text`, told without making it.
    bool HasText(const Sjis& text) const;
    /// Rises with every change that may alter Text(), so that a caller can tell whether to write the file again.
    std::uint64_t Revision() const { return m_revision; }
    /// With Revision, tells these contents from all others that the process holds or held: a fresh parse and a copy
    /// get a new identity, so that a caller who keeps what it knows of a file can tell whether it is still so.
    std::uint64_t Identity() const { return m_identity; }

    std::optional<Sjis> Find(const Sjis& section, const Sjis& key) const;
    Sjis Get(const Sjis& section, const Sjis& key, const Sjis& fallback = {}) const;
    /// `fallback` when the key is missing or empty; else its leading digits, or 0.
    int GetInt(const Sjis& section, const Sjis& key, int fallback = 0) const;
    /// Whether the value is "ON", in any case.
    bool IsOn(const Sjis& section, const Sjis& key, bool fallback = false) const;
    bool HasSection(const Sjis& section) const { return FindSection(section) != nullptr; }
    /// In file order, like the two below.
    std::vector<Sjis> Sections() const;
    std::vector<Sjis> Keys(const Sjis& section) const;
    std::vector<Entry> Entries(const Sjis& section) const;
    /// Entries() without copying them, for a section too big to copy for every question.
    void VisitEntries(const Sjis& section, const std::function<void(const Sjis& key, const Sjis& value)>& visit) const;
    /// The section's lines as they stand, without blank lines and comments, also those that have no "=".
    std::vector<Sjis> Lines(const Sjis& section) const;

    /// Control bytes in the value, except tab, become blanks. A name that holds a control byte, "=", "[" or "]" is
    /// refused: false, and nothing changes.
    bool Set(const Sjis& section, const Sjis& key, const Sjis& value);
    bool SetInt(const Sjis& section, const Sjis& key, std::int64_t value);
    /// Makes the section hold exactly `entries`, in its old place or at the end.
    bool SetSection(const Sjis& section, const std::vector<Entry>& entries);
    void Remove(const Sjis& section, const Sjis& key);
    void RemoveSection(const Sjis& section);

private:
    struct Line {
        Sjis text;  ///< With its line end. Empty once the line is removed.
        Sjis key;   ///< Empty for a line that is no entry.
        Sjis value;
    };
    struct Section {
        Sjis heading;  ///< Like Line::text. Also empty for the lines before the first heading.
        Sjis name;
        std::vector<Line> lines;
        std::unordered_map<Sjis, std::size_t> lineOfKey;  ///< By upper-case key.
    };

    const Section* FindSection(const Sjis& name) const;
    Section* FindSection(const Sjis& name);
    Section& FindOrAddSection(const Sjis& name);

    std::vector<Section> m_sections;
    std::unordered_map<Sjis, std::size_t> m_sectionOfName;  ///< By upper-case name.
    std::uint64_t m_revision = 0;
    std::uint64_t m_identity = NewIdentity();

    static std::uint64_t NewIdentity() noexcept;
};

}  // namespace kuralim
