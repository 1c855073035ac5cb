#pragma once

#include "server/store/isam/btree.h"
#include "server/store/isam/record_layout.h"

#include <set>

namespace kuralim::server {

struct RecordBlock {
    uint32_t address = 0;  ///< 0 is never a record.
    uint16_t capacity = 0;
    uint16_t length = 0;
    bool freed = false;
};

/// The records of a file set. An address stays valid until its record is deleted or the file is compacted.
///
/// Freed blocks of fixed-length records form a list; those of variable-length records are found by size in a
/// companion index, the .vix file. Processes that share the file hold `lock_file` and ask `changed` before they touch
/// its structure. One caller at a time.
class recfile {
public:
    enum class Scan { First, Next };

    /// Flags other than 0 make the records variable in length, `recordLength` being the least.
    static Code create(const Path& path, uint16_t recordLength, uint16_t flags);
    /// Compacts the file into a new one, which keeps only the whole, written records, and empties the .vix file.
    static Code rebuild_vix(const Path& path);

    Code open(const Path& path, OpenMode mode);
    void close();
    Code commit() { return m_file.commit(); }
    const RecordFileHeader& header() const { return m_header; }

    /// Reserves a live block of data length 0. Fixed-length files ignore `length`, here and in `write`.
    Code allocate(size_t length, RecordBlock& block);
    Code write(uint32_t address, ByteView data);
    /// Does not check that a record lies there.
    Code read(uint32_t address, ByteSpan buffer) const;
    Code erase(uint32_t address);
    /// Also makes the block the one that a scan goes on from.
    Code info(uint32_t address, RecordBlock& block);
    /// The live records in file order; `NoRecord` at the end.
    Code scan(Scan how, RecordBlock& block);

    Code lock_file() { return report_as(Code::FileLockFailed, m_file.lock_file()); }
    Code unlock_file() { return report_as(Code::FileUnlockFailed, m_file.unlock_file()); }
    /// Reads the header again and tells whether another opener has written since this one last looked.
    Code changed(bool& hasChanged);

    /// Does not wait. Only `OpenMode::Shared` takes record locks, 48 at most.
    Code lock_record(uint32_t address);
    void unlock_record(uint32_t address);
    void unlock_all();

private:
    static Code create_vix(const Path& recordPath);

    Code open_records(const Path& path, OpenMode mode);
    bool is_valid(uint32_t address) const;
    Code read_header();
    Code write_header();
    Code read_prefix(uint32_t address, BlockPrefix& prefix) const;
    Code read_live_prefix(uint32_t address, BlockPrefix& prefix) const;
    Code write_prefix(uint32_t address, const BlockPrefix& prefix);
    Code reuse_by_size(RecordBlock& block);
    Code reuse_from_list(RecordBlock& block);
    Code append_block(RecordBlock& block);
    void count_change() { m_changesSeen = ++m_header.changes; }

    blkfile m_file;
    btree m_vix;
    RecordFileHeader m_header;
    uint32_t m_changesSeen = 0;
    /// The address after the block last looked up; nothing while there is no scan position.
    std::optional<uint64_t> m_scanNext;
    std::set<uint32_t> m_lockedRecords;
};

}  // namespace kuralim::server
