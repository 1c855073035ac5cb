#pragma once

#include <array>

#include "formats/database_files.h"
#include "server/store/disk_pages/page_store.h"

namespace kuralim::server {

/// The highest parent number that the queries reach, and the highest child number that a note's name can hold.
constexpr int kMaxMajor = 8192;
constexpr int kMaxMinor = 999;

constexpr EntryNumber kFirstEntry{1, 0};
constexpr EntryNumber kLastEntry{kMaxMajor, kMaxMinor};

constexpr bool is_valid_entry(EntryNumber number) {
    return number.major >= 1 && number.major <= kMaxMajor && number.minor >= 0 && number.minor <= kMaxMinor;
}

constexpr size_t kKeywordsPerEntry = 3;
constexpr std::array<Tag, kKeywordsPerEntry> kKeywordTags{"KEY1", "KEY2", "KEY3"};

/// A category, keyword or search word as the index can hold it.
Sjis cut_name(const Sjis& name);

/// The numbers in the tags MAJR and MINR.
EntryNumber number_of(const TaggedRecord& tags);
/// Sets MAJR, MINR and FILE.
void set_number(TaggedRecord& tags, EntryNumber number);

/// The half of an entry that lies in the ISAM files: the tags that keys and counters need, and where the rest is.
struct IndexRecord {
    static constexpr uint16_t kSize = 168;
    static constexpr uint8_t kDateSize = 14;
    static constexpr uint8_t kNameSize = 32;
    static constexpr uint16_t kMajorAt = 0, kMinorAt = 2, kAuthorAt = 8, kDateAt = 14, kCategoryAt = 28,
                              kKeywordsAt = 60;
    using Image = std::array<uint8_t, kSize>;

    EntryNumber number{};
    uint16_t highestChild = 0;  ///< MINX: never falls, so that no child number is given twice.
    uint16_t childCount = 0;    ///< MINC.
    uint32_t author = 0;
    bool deleted = false;
    Sjis date{};
    Sjis category{};
    std::array<Sjis, kKeywordsPerEntry> keywords{};
    page_store::Id textId = 0;

    /// Copies author, deletion mark, date, category and keywords.
    void take_from(const TaggedRecord& tags);

    Image encode() const;
    static IndexRecord decode(const Image& image);

    friend bool operator==(const IndexRecord&, const IndexRecord&) = default;
};

}  // namespace kuralim::server
