#pragma once

#include "server/store/isam/btree.h"
#include "server/store/isam/keys.h"
#include "server/store/isam/recfile.h"

#include <functional>
#include <span>
#include <vector>

namespace kuralim::server {

/// The three files that share a base name.
struct FileSet {
    explicit FileSet(const Path& base) : par(base + ".PAR"), records(base + ".REC"), index(base + ".IDX") {}

    Path par;
    Path records;
    Path index;
};

enum class Move { First, Next, Last, Previous };
enum class Lock { No, Yes };

/// An open file set: records with one index per key, a current record, and a selected order with an optional range.
///
/// Every change of a record and its index entries happens wholly or not at all, under the record file's lock, so that
/// processes can share a set. One caller at a time. An image is a record in its stored form.
class isam {
public:
    static constexpr int kPhysicalOrder = 0;

    /// Keeps the file lock over several operations, which spares each of them locking and catching up.
    class Hold {
    public:
        explicit Hold(isam& set) : m_set(set), m_owner(!set.m_held), m_code(m_owner ? set.lock_and_sync() : Code::Ok) {}
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold();

        /// After a failure nothing is held, and each operation tries for itself.
        Code code() const { return m_code; }

    private:
        isam& m_set;
        bool m_owner;
        Code m_code;
    };

    // Whole-set operations. All but `create` need the set to themselves.

    /// Flags other than 0 make the records variable in length. A failure leaves only what was there before.
    static Code create(const Path& base, uint16_t recordLength, uint16_t flags = 0);
    /// Adds a key and indexes the stored records by it. Fixed-width parts need no length.
    static Code add_index(const Path& base, key_descriptor key, int& keyNumber);
    /// add_index for each key in turn, with the set opened once; stops at the first that fails.
    static Code add_indexes(const Path& base, std::span<const key_descriptor> keys, std::vector<int>& keyNumbers);
    /// `Ok` when the indexes hold exactly the keys of the records.
    static Code check(const Path& base);
    /// Compacts the records and makes the index file anew. A record whose key is taken already is deleted.
    static Code rebuild(const Path& base);

    Code open(const Path& base, OpenMode mode);
    void close();
    bool is_open() const { return m_open; }
    /// Waits until what was written is on the disk.
    Code commit();
    size_t record_length() const { return m_records.header().recordLength; }

    const key_descriptor& key(int keyNumber) const { return m_keys[static_cast<size_t>(keyNumber - 1)]; }
    Code index_number(std::string_view name, int& keyNumber) const;
    /// Selecting another index clears the range.
    Code select_index(int keyNumber);
    /// The bounds select a box: the first part by key order, each later part by its own interval.
    Code set_range_start(ByteView image);
    Code set_range_end(ByteView image);
    Code clear_range_start();
    Code clear_range_end();

    /// Physical order runs forward only: there `Last` is `First` and `Previous` is `Next`. A failure leaves no current
    /// record, except that a record which cannot be locked leaves the current one.
    Code move(Move how, Lock lock = Lock::No);
    /// Searches by the selected key of `image`, whatever the range.
    Code seek(Search how, ByteView image, Lock lock = Lock::No);
    Code go_to(uint32_t address, Lock lock = Lock::No);

    using Visitor = std::function<Code(uint32_t address, std::string_view key)>;
    /// Visits the entries of the range in key order under one lock, which is much cheaper than moving from record to
    /// record. `visit` may only call `read_at`. Leaves no current record.
    Code walk(const Visitor& visit);

    /// Address 0: there is none.
    const RecordBlock& current() const { return m_current; }
    bool is_current_locked() const { return m_locked; }
    Code read(Bytes& image) const;
    Code read_at(uint32_t address, ByteSpan buffer) const { return m_records.read(address, buffer); }

    /// Leaves the current record as it is.
    Code insert(ByteView image, uint32_t* address = nullptr);
    /// These two work on the current record, which must be locked, and release it. A record that outgrows its block
    /// moves; `current` tells where.
    Code erase();
    Code update(ByteView image);

    /// Address 0 is the current record.
    void unlock(uint32_t address = 0);
    void unlock_all();

private:
    struct IndexEntry {
        int tree;
        std::string key;
        uint32_t address;

        bool operator==(const IndexEntry&) const = default;
    };
    using IndexEntries = std::vector<IndexEntry>;
    using RecordVisitor = std::function<Code(const RecordBlock& block, ByteView keyBytes)>;

    static Code check_name(const Path& base);
    static Code check_exists(const Path& base);
    static IndexEntries entries_of(ByteView image, uint32_t address, std::span<const key_descriptor> keys);

    Code open_files(const Path& base, OpenMode mode);
    const key_descriptor& selected_key() const { return key(m_selected); }
    Code require_index() const;
    Code require_locked_record() const;
    Code check_writable(ByteView image) const;
    Code lock_and_sync();
    /// Runs `operation` under the file lock, up to date with other processes; `busy` when the lock is not to be had.
    Code synced(Code busy, const std::function<Code()>& operation);

    Code position(Lock lock, const std::function<Code(RecordBlock&)>& find);
    Code search_range(Move how);
    bool is_inside_box(std::string_view key) const;
    Code live_block(uint32_t address, RecordBlock& block);
    Code read_keys(const RecordBlock& block, Bytes& keyBytes) const;
    Code reposition(const RecordBlock& block);

    Code change_entries(const IndexEntries& removed, const IndexEntries& added, const std::function<Code()>& finish);
    Code replace_current(ByteView image);

    Code for_each_record(const RecordVisitor& visit);
    Code build_index(const key_descriptor& key);
    Code check_records(std::vector<uint32_t>& addresses, std::vector<size_t>& entryCounts);
    Code check_tree(const std::vector<uint32_t>& addresses, size_t entryCount);

    bool m_open = false;
    bool m_held = false;
    OpenMode m_mode = OpenMode::SharedRead;
    recfile m_records;
    btree m_index;
    std::vector<key_descriptor> m_keys;
    size_t m_keyExtent = 0;
    RecordBlock m_current;
    bool m_locked = false;
    int m_selected = kPhysicalOrder;
    std::string m_rangeStart;  ///< Empty: no bound.
    std::string m_rangeEnd;
};

}  // namespace kuralim::server
