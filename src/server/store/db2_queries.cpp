// The operations of `db2` that select entries.

#include <algorithm>

#include "server/store/db2.h"

namespace kuralim::server {
namespace {

/// `numbers` holds the entries of each parent together.
std::vector<ParentHit> collect_pairs(const std::vector<EntryNumber>& numbers) {
    std::vector<ParentHit> hits;
    for (const EntryNumber number : numbers) {
        const auto major = static_cast<uint32_t>(number.major);
        if (hits.empty() || hits.back().major != major) {
            hits.push_back({major, 0});
        }
        hits.back().children += number.IsParent() ? 0 : 1;
    }
    return hits;
}

/// `numbers` ascends; each child is given once.
std::vector<uint32_t> collect_numbers(const std::vector<EntryNumber>& numbers) {
    std::vector<uint32_t> minors;
    minors.reserve(numbers.size());
    for (const EntryNumber number : numbers) {
        minors.push_back(static_cast<uint32_t>(number.minor));
    }
    minors.erase(std::unique(minors.begin(), minors.end()), minors.end());
    return minors;
}

KeyRange since(const Sjis& date, EntryNumber first, EntryNumber last) {
    return {Key::Date, {.number = first, .date = date}, {.number = last, .date = "99999999999999"}};
}

bool is_valid_range(EntryNumber first, EntryNumber last) {
    return is_valid_entry(first) && is_valid_entry(last);
}

}  // namespace

std::vector<EntryNumber> db2::numbers_in(const KeyRange& range) {
    std::vector<EntryNumber> numbers;
    if (is_valid_range(range.lower.number, range.upper.number) && ready_to_read()) {
        best_effort(m_store.index.numbers_in(range, numbers));
    }
    return numbers;
}

std::vector<uint32_t> db2::list_minors_by_date(int major, const Sjis& date) {
    return collect_numbers(numbers_in(since(date, {major, 1}, {major, kMaxMinor})));
}

std::vector<ParentHit> db2::list_by_date(const Sjis& date) {
    return collect_pairs(numbers_in(since(date, kFirstEntry, kLastEntry)));
}

std::vector<ParentHit> db2::list_minors(int major) {
    return collect_pairs(numbers_in(KeyRange::of(Key::Number, {}, {major, 0}, {major, 0})));
}

std::vector<ParentHit> db2::list_by_id(uint32_t userId, uint32_t& entries) {
    const auto numbers = numbers_in(KeyRange::of(Key::Id, {.author = userId}, kFirstEntry, kLastEntry));
    entries = static_cast<uint32_t>(numbers.size());
    return collect_pairs(numbers);
}

std::vector<uint32_t> db2::list_by_id_major(int major, uint32_t userId) {
    return collect_numbers(numbers_in(KeyRange::of(Key::Id, {.author = userId}, {major, 1}, {major, kMaxMinor})));
}

std::vector<ParentHit> db2::search_keywords(const std::vector<Sjis>& words) {
    return collect_pairs(match_keywords(words, kFirstEntry, kLastEntry));
}

std::vector<uint32_t> db2::search_category(int major, const std::vector<Sjis>& words) {
    return collect_numbers(match_keywords(words, {major, 1}, {major, kMaxMinor}));
}

/// Ascending; an entry is there once for each of its keywords that begins with the first word.
std::vector<EntryNumber> db2::match_keywords(const std::vector<Sjis>& words, EntryNumber first, EntryNumber last) {
    std::vector<EntryNumber> matches;
    if (words.empty() || !is_valid_range(first, last) || !ready_to_read()) {
        return matches;
    }
    const auto hasFurtherWords = [&words](const IndexRecord& record) {
        return std::all_of(words.begin() + 1, words.end(), [&](const Sjis& word) {
            return std::ranges::find(record.keywords, cut_name(word)) != record.keywords.end();
        });
    };
    const isam::Hold hold = m_store.index.hold();
    const Sjis prefix = cut_name(words.front());
    const IndexRecord pattern{.keywords = {prefix, prefix, prefix}};
    for (const Key key : kKeywordKeys) {
        const KeyRange range = KeyRange::of(key, pattern, first, last);
        std::vector<IndexRecord> records;
        // For one word the index alone has the answer.
        best_effort(words.size() == 1 ? m_store.index.numbers_in(range, matches)
                                      : m_store.index.records_in(range, records));
        for (const IndexRecord& record : records) {
            if (hasFurtherWords(record)) {
                matches.push_back(record.number);
            }
        }
    }
    std::ranges::sort(matches);
    return matches;
}

}  // namespace kuralim::server
