#include "server/store/isam/recfile.h"

#include "base/files.h"

#include <algorithm>
#include <limits>

namespace kuralim::server {
namespace {

constexpr size_t kMaxRecordLocks = 48;
constexpr uint8_t kFiller = 0xFE;

Path vix_path(const Path& recordPath) {
    return recordPath.Parent() / Path(recordPath.Name().Before(".") + ".vix");
}

std::string size_key(uint32_t capacity) {
    std::array<uint8_t, 4> key{};
    StoreBe32(key.data(), capacity);
    return std::string(AsChars(key));
}

void put_header(Bytes& file, const RecordFileHeader& header) {
    std::ranges::copy(header.encode(), file.begin() + RecordFileHeader::kOffset);
}

/// Appends the written records of `old` to `packed` and counts them in `header`.
Code copy_records(ByteView old, RecordFileHeader& header, Bytes& packed) {
    const size_t end = std::min<size_t>(old.size(), size_t{header.lastUsed} + 1);
    ByteWriter writer(packed);
    header.liveRecords = 0;
    header.longest = header.recordLength;
    for (size_t address = BlockPrefix::kFirstAddress; address < end;) {
        const auto prefix = BlockPrefix::decode(old.subspan(address - BlockPrefix::kStoredSize));
        if (!prefix && header.is_variable()) {
            return Code::BadBlock;  // Only blocks of one size can be found again behind a damaged prefix.
        }
        const size_t capacity = header.is_variable() ? prefix->capacity : header.recordLength;
        if (prefix && !prefix->freed && prefix->length >= header.recordLength && prefix->length <= capacity &&
            address + prefix->length <= end) {
            const auto newAddress = static_cast<uint32_t>(packed.size() + BlockPrefix::kSize);
            writer.Fill(BlockPrefix::kSize - BlockPrefix::kStoredSize);
            writer.Put(BlockPrefix{false, newAddress, prefix->length, prefix->length}.encode());
            writer.Put(old.subspan(address, prefix->length));
            ++header.liveRecords;
            header.longest = std::max<uint32_t>(header.longest, prefix->length);
        }
        address += capacity + BlockPrefix::kSize;
    }
    return Code::Ok;
}

}  // namespace

Code recfile::create(const Path& path, uint16_t recordLength, uint16_t flags) {
    if (recordLength == 0) {
        return Code::BadRecordLength;
    }
    RecordFileHeader header;
    header.flags = flags;
    header.recordLength = header.longest = recordLength;
    Bytes image(RecordFileHeader::kFirstBlock);
    put_header(image, header);
    if (const Code code = blkfile::create(path, image); failed(code)) {
        return code == Code::FileExists ? Code::RecordFileExists : Code::CreateFailed;
    }
    if (header.is_variable() && failed(create_vix(path))) {
        best_effort(blkfile::remove(vix_path(path)));
        best_effort(blkfile::remove(path));
        return Code::CreateFailed;
    }
    return Code::Ok;
}

Code recfile::create_vix(const Path& recordPath) {
    const Path path = vix_path(recordPath);
    best_effort(blkfile::remove(path));
    RETURN_IF_FAILED(btree::create(path));
    btree vix;
    RETURN_IF_FAILED(vix.open(path, OpenMode::Exclusive));
    return vix.add_tree(true);
}

Code recfile::rebuild_vix(const Path& path) {
    recfile file;
    RETURN_IF_FAILED(file.open_records(path, OpenMode::Exclusive));
    RecordFileHeader header = file.m_header;
    if (header.is_variable()) {
        RETURN_IF_FAILED(create_vix(path));
    }
    Bytes old(std::min<uint64_t>(file.m_file.size(), uint64_t{header.extent} + 1));
    RETURN_IF_FAILED(file.read(0, old));

    Bytes packed(RecordFileHeader::kFirstBlock);
    RETURN_IF_FAILED(copy_records(old, header, packed));
    header.lastUsed = static_cast<uint32_t>(packed.size() - 1);
    header.firstFree = 0;
    header.blocks = header.liveRecords;
    header.changes = 0;
    // The reserved space stays reserved, as far as the file really had it.
    if (old.size() >= packed.size() + 2) {
        packed.resize(old.size() - 2);
        packed.resize(old.size(), kFiller);
    }
    packed.resize(std::max(packed.size(), old.size()));
    header.extent = static_cast<uint32_t>(packed.size() - 1);
    put_header(packed, header);
    return packed == old || ReplaceFile(path, packed) ? Code::Ok : Code::DataWriteFailed;
}

Code recfile::open(const Path& path, OpenMode mode) {
    Code code = open_records(path, mode);
    if (!failed(code) && m_header.is_variable()) {
        code = m_vix.open(vix_path(path), mode);
    }
    if (failed(code)) {
        close();
    }
    return code;
}

Code recfile::open_records(const Path& path, OpenMode mode) {
    close();
    RETURN_IF_FAILED(translate_open_failure(m_file.open(path, mode), Code::RecordFileNotFound, Code::RecordFileInUse,
                                            Code::RecordFileOpenFailed));
    RETURN_IF_FAILED(read_header());
    m_changesSeen = m_header.changes;
    return Code::Ok;
}

void recfile::close() {
    m_vix.close();
    m_file.close();
    m_scanNext.reset();
    m_lockedRecords.clear();
}

Code recfile::allocate(size_t length, RecordBlock& block) {
    if (!may_write(m_file.mode())) {
        return Code::RecordFileReadOnly;
    }
    const size_t size = m_header.is_variable() ? length : m_header.recordLength;
    if (size < m_header.recordLength || size > std::numeric_limits<uint16_t>::max()) {
        return Code::BadRecordLength;
    }
    block = {.capacity = static_cast<uint16_t>(size)};
    RETURN_IF_FAILED(m_header.is_variable() ? reuse_by_size(block) : reuse_from_list(block));
    if (block.address == 0) {
        RETURN_IF_FAILED(append_block(block));
    }
    RETURN_IF_FAILED(write_prefix(block.address, {.capacity = block.capacity}));
    ++m_header.liveRecords;
    return write_header();
}

Code recfile::reuse_by_size(RecordBlock& block) {
    const Code code = m_vix.search(Search::AtLeast, size_key(block.capacity));
    if (failed(code)) {
        return code == Code::EntryNotFound ? Code::Ok : code;
    }
    const uint32_t address = m_vix.found_address();
    RETURN_IF_FAILED(m_vix.erase(m_vix.found_key(), address));
    BlockPrefix prefix;
    RETURN_IF_FAILED(read_prefix(address, prefix));
    if (!prefix.freed || prefix.capacity < block.capacity) {
        return Code::BadBlock;
    }
    block = {address, prefix.capacity};
    return Code::Ok;
}

Code recfile::reuse_from_list(RecordBlock& block) {
    if (m_header.firstFree == 0) {
        return Code::Ok;
    }
    BlockPrefix prefix;
    RETURN_IF_FAILED(read_prefix(m_header.firstFree, prefix));
    if (!prefix.freed) {
        return Code::BadBlock;
    }
    if (prefix.capacity >= block.capacity) {
        block = {m_header.firstFree, prefix.capacity};
        m_header.firstFree = prefix.link;
    }
    return Code::Ok;
}

Code recfile::append_block(RecordBlock& block) {
    const uint32_t size = block.capacity + BlockPrefix::kSize;
    if (m_header.extent > std::numeric_limits<uint32_t>::max() - size - m_header.growth) {
        return Code::RecordFileFull;
    }
    const uint32_t lastUsed = m_header.lastUsed + size;
    if (lastUsed > m_header.extent) {
        const uint32_t firstExtent = m_header.growth - 1;
        const uint32_t grown = m_header.extent < firstExtent ? firstExtent : m_header.extent + m_header.growth;
        if (size >= m_header.growth || lastUsed > grown) {
            m_header.extent = lastUsed;  // The file grows when the data is written.
        } else {
            RETURN_IF_FAILED(report_as(Code::RecordExtendFailed, m_file.extend_to(grown)));
            m_header.extent = grown;
        }
    }
    block.address = m_header.lastUsed + 1 + BlockPrefix::kSize;
    m_header.lastUsed = lastUsed;
    ++m_header.blocks;
    return Code::Ok;
}

Code recfile::write(uint32_t address, ByteView data) {
    BlockPrefix prefix;
    RETURN_IF_FAILED(read_live_prefix(address, prefix));
    if (!m_header.is_variable()) {
        data = Slice(data, 0, m_header.recordLength);
    }
    if (data.size() < m_header.recordLength || data.size() > prefix.capacity) {
        return Code::BadRecordLength;
    }
    const auto length = static_cast<uint16_t>(data.size());
    RETURN_IF_FAILED(report_as(Code::DataWriteFailed, m_file.write(address, data)));
    RETURN_IF_FAILED(write_prefix(address, {false, address, prefix.capacity, length}));

    const bool shared = !is_exclusive(m_file.mode());
    if (!shared && length <= m_header.longest) {
        return Code::Ok;
    }
    if (shared) {
        count_change();
    }
    m_header.longest = std::max<uint32_t>(m_header.longest, length);
    return write_header();
}

Code recfile::read(uint32_t address, ByteSpan buffer) const {
    return report_as(Code::DataReadFailed, m_file.read(address, buffer));
}

Code recfile::erase(uint32_t address) {
    BlockPrefix prefix;
    RETURN_IF_FAILED(read_live_prefix(address, prefix));
    BlockPrefix head;
    if (m_header.is_variable()) {
        RETURN_IF_FAILED(m_vix.insert(size_key(prefix.capacity), address));
    } else if (m_header.firstFree != 0) {
        RETURN_IF_FAILED(read_prefix(m_header.firstFree, head));
    }
    // Only the head of the list is ever tried, so a smaller block must not hide a larger one.
    const bool listed = !m_header.is_variable() && head.capacity <= prefix.capacity;
    RETURN_IF_FAILED(write_prefix(address, {true, listed ? m_header.firstFree : 0, prefix.capacity, 0}));
    if (listed) {
        m_header.firstFree = address;
    }
    --m_header.liveRecords;
    count_change();
    return write_header();
}

Code recfile::info(uint32_t address, RecordBlock& block) {
    BlockPrefix prefix;
    RETURN_IF_FAILED(read_prefix(address, prefix));
    block = {address, prefix.capacity, prefix.length, prefix.freed};
    m_scanNext = uint64_t{address} + prefix.capacity + BlockPrefix::kSize;
    return Code::Ok;
}

Code recfile::scan(Scan how, RecordBlock& block) {
    if (how == Scan::First) {
        m_scanNext = BlockPrefix::kFirstAddress;
    } else if (!m_scanNext) {
        return Code::NoCurrentRecord;
    }
    do {
        const Code code =
            *m_scanNext > m_header.lastUsed ? Code::NoRecord : info(static_cast<uint32_t>(*m_scanNext), block);
        if (failed(code)) {
            m_scanNext.reset();
            return code;
        }
    } while (block.freed);
    return Code::Ok;
}

Code recfile::changed(bool& hasChanged) {
    hasChanged = false;
    if (is_exclusive(m_file.mode())) {
        return Code::Ok;
    }
    RETURN_IF_FAILED(read_header());
    hasChanged = std::exchange(m_changesSeen, m_header.changes) != m_header.changes;
    return m_header.is_variable() ? m_vix.sync(hasChanged) : Code::Ok;
}

Code recfile::lock_record(uint32_t address) {
    if (m_file.mode() != OpenMode::Shared || m_lockedRecords.contains(address)) {
        return Code::Ok;
    }
    if (m_lockedRecords.size() == kMaxRecordLocks) {
        return Code::TooManyLocks;
    }
    if (!is_valid(address)) {
        return Code::BadAddress;
    }
    RETURN_IF_FAILED(report_as(Code::RecordLocked, m_file.lock_region(address - BlockPrefix::kSize, 1)));
    m_lockedRecords.insert(address);
    return Code::Ok;
}

void recfile::unlock_record(uint32_t address) {
    if (m_lockedRecords.erase(address) != 0) {
        best_effort(m_file.unlock_region(address - BlockPrefix::kSize, 1));
    }
}

void recfile::unlock_all() {
    while (!m_lockedRecords.empty()) {
        unlock_record(*m_lockedRecords.begin());
    }
}

bool recfile::is_valid(uint32_t address) const {
    return address >= BlockPrefix::kFirstAddress && address <= m_header.lastUsed;
}

Code recfile::read_header() {
    RecordFileHeader::Image image{};
    RETURN_IF_FAILED(report_as(Code::RecordHeaderReadFailed, m_file.read(RecordFileHeader::kOffset, image)));
    const auto header = RecordFileHeader::decode(image);
    if (!header) {
        return Code::NotARecordFile;
    }
    m_header = *header;
    return Code::Ok;
}

Code recfile::write_header() {
    return report_as(Code::RecordHeaderWriteFailed, m_file.write(RecordFileHeader::kOffset, m_header.encode()));
}

Code recfile::read_prefix(uint32_t address, BlockPrefix& prefix) const {
    if (!is_valid(address)) {
        return Code::BadAddress;
    }
    BlockPrefix::Image image{};
    RETURN_IF_FAILED(report_as(Code::PrefixReadFailed, m_file.read(address - BlockPrefix::kStoredSize, image)));
    const auto decoded = BlockPrefix::decode(image);
    if (!decoded || uint64_t{address} + decoded->capacity - 1 > m_header.lastUsed) {
        return Code::BadBlock;
    }
    prefix = *decoded;
    return Code::Ok;
}

/// The prefix of a record that is about to be changed.
Code recfile::read_live_prefix(uint32_t address, BlockPrefix& prefix) const {
    if (!may_write(m_file.mode())) {
        return Code::RecordFileReadOnly;
    }
    RETURN_IF_FAILED(read_prefix(address, prefix));
    return prefix.freed ? Code::BadBlock : Code::Ok;
}

Code recfile::write_prefix(uint32_t address, const BlockPrefix& prefix) {
    return report_as(Code::PrefixWriteFailed, m_file.write(address - BlockPrefix::kStoredSize, prefix.encode()));
}

}  // namespace kuralim::server
