#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "base/sjis.h"

namespace kuralim {

/// The four characters that name a value. A shorter name is filled up with blanks, so "TOI" and "TOI " are the same.
class Tag {
public:
    static constexpr std::size_t kSize = 4;

    constexpr Tag(std::string_view name) {
        for (std::size_t i = 0; i < kSize; ++i) {
            m_name[i] = i < name.size() ? name[i] : ' ';
        }
    }
    constexpr Tag(const char* name) : Tag(std::string_view(name)) {}
    Tag(const Sjis& name) : Tag(std::string_view(name.Raw())) {}

    constexpr std::string_view Name() const { return {m_name.data(), kSize}; }

    friend constexpr auto operator<=>(const Tag&, const Tag&) = default;

private:
    std::array<char, kSize> m_name = {};
};

/// "HEAD", then entries of a tag, a three-digit length and a value, then "++++": the form of mail headers, posts,
/// database entries and list rows, on the wire and on disk.
class TaggedRecord {
public:
    using Entries = std::map<Tag, Sjis>;

    static constexpr std::size_t kMaxValueSize = 999;

    /// Why a parse ended before "++++".
    struct Fault {
        enum class Kind { None, NoRecord, BadTag, BadLength, BadValueEnd };

        Kind kind = Kind::None;
        std::size_t position = 0;  ///< Of the entry at fault.
    };

    TaggedRecord() = default;
    TaggedRecord(std::initializer_list<Entries::value_type> entries) : m_entries(entries) {}
    /// The entries of `text` up to its first fault.
    static TaggedRecord From(const Sjis& text);
    /// From(text).HasTag(tag), without making the record.
    static bool Holds(std::string_view text, Tag tag);

    /// Adds the entries of `text` and gives their number. Each value is as long as its three digits say, zero bytes
    /// included. A later entry replaces an earlier one of its tag; entries before a fault are kept.
    int Parse(const Sjis& text, Fault* fault = nullptr);
    /// The entries in tag order. Nothing when a value is too long or the text would exceed `limit` bytes.
    std::optional<Sjis> Build(std::size_t limit = SIZE_MAX) const;
    /// Like Build, but the entries of `last` come at the end, in that order.
    std::optional<Sjis> BuildEndingWith(const std::vector<Tag>& last) const;

    bool HasTag(Tag tag) const { return m_entries.contains(tag); }
    /// Reads or sets a value. An absent tag is added empty, and a later Build writes it.
    Sjis& operator[](Tag tag) { return m_entries[tag]; }
    /// Reads without adding; empty when absent.
    const Sjis& Get(Tag tag) const;
    /// The leading digits of the value; 0 when absent.
    std::int32_t Number(Tag tag) const { return Get(tag).ToInt(); }
    void Set(Tag tag, Sjis value) { m_entries[tag] = std::move(value); }
    void Remove(Tag tag) { m_entries.erase(tag); }
    void Remove(std::initializer_list<Tag> tags);

    void clear() { m_entries.clear(); }
    bool empty() const { return m_entries.empty(); }
    std::size_t size() const { return m_entries.size(); }
    Entries::const_iterator begin() const { return m_entries.begin(); }
    Entries::const_iterator end() const { return m_entries.end(); }

    friend bool operator==(const TaggedRecord&, const TaggedRecord&) = default;

private:
    Entries m_entries;
};

}  // namespace kuralim
