#pragma once

#include "server/store/index_record.h"
#include "server/store/isam/isam.h"

namespace kuralim::server {

/// The keys of every database. Each ends in, or for `Date` begins with, the entry's numbers, so each is unique. An
/// entry is left out of a key whose text it lacks.
enum class Key { Number, Id, Date, Category, Key1, Key2, Key3 };

constexpr std::array<Key, kKeywordsPerEntry> kKeywordKeys{Key::Key1, Key::Key2, Key::Key3};

/// The entries between two records in one key. A text of the upper bound admits all texts that begin with it.
struct KeyRange {
    Key key;
    IndexRecord lower;
    IndexRecord upper;

    /// The entries with numbers inside the box from `first` to `last` whose other fields match `pattern`.
    static KeyRange of(Key key, const IndexRecord& pattern, EntryNumber first, EntryNumber last);
};

/// The ISAM file set of one database.
class entry_index {
public:
    enum class Opened { Failed, Sound, Mended };

    /// Creates a missing set, rebuilds one that fails its check (or any, when `distrust` is set) and replaces one that
    /// cannot be rebuilt by an empty one. After any of these the entries need a repair.
    Opened open(const Path& base, bool distrust);
    void close() { m_set.close(); }
    bool is_open() const { return m_set.is_open(); }
    /// For a run of operations; the set must stay open meanwhile.
    isam::Hold hold() { return isam::Hold(m_set); }
    Code commit() { return m_set.commit(); }

    /// `NoRecord` when there is none.
    Code find(EntryNumber number, IndexRecord& record);
    Code last(IndexRecord& record);
    /// These append in key order. `numbers_in` reads no record.
    Code all_records(std::vector<IndexRecord>& records);
    Code records_in(const KeyRange& range, std::vector<IndexRecord>& records);
    Code numbers_in(const KeyRange& range, std::vector<EntryNumber>& numbers);

    Code insert(const IndexRecord& record) { return m_set.insert(record.encode()); }
    Code rewrite(const IndexRecord& record);
    Code erase(EntryNumber number);

private:
    Code find_key_numbers(const Path& base);
    Code select(Key key);
    Code select(const KeyRange& range);
    Code seek(EntryNumber number, Lock lock);
    Code read(uint32_t address, IndexRecord& record) const;
    Code collect_records(std::vector<IndexRecord>& records);

    isam m_set;
    std::array<int, 7> m_keyNumbers{};
};

}  // namespace kuralim::server
