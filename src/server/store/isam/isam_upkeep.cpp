// The operations of `isam` on a whole file set: create, add a key, check, rebuild.

#include "server/store/isam/isam.h"
#include "server/store/isam/par.h"

#include <algorithm>

namespace kuralim::server {
namespace {

constexpr size_t kMaxBaseName = 124;

Code nothing_more() {
    return Code::Ok;
}

void normalize(key_descriptor& key) {
    key.name.resize(std::min(key.name.size(), key_descriptor::kMaxNameLength));
    key.repeated = key.repeated == 1 && key.partCount > 1 ? 1 : 0;
    for (KeyPart& part : key.parts) {
        if (const size_t width = required_width(part.type); width != 0) {
            part.length = static_cast<uint8_t>(width);
        }
    }
}

}  // namespace

Code isam::check_name(const Path& base) {
    return base.Name().size() > kMaxBaseName ? Code::NameTooLong : Code::Ok;
}

Code isam::check_exists(const Path& base) {
    RETURN_IF_FAILED(check_name(base));
    const FileSet files(base);
    return blkfile::exists(files.par) && blkfile::exists(files.records) ? Code::Ok : Code::SetNotFound;
}

Code isam::create(const Path& base, uint16_t recordLength, uint16_t flags) {
    RETURN_IF_FAILED(check_name(base));
    if (!failed(check_exists(base))) {
        return Code::SetExists;
    }
    const FileSet files(base);
    RETURN_IF_FAILED(par::create(files.par, recordLength, flags));
    Code code = recfile::create(files.records, recordLength, flags);
    if (!failed(code) && failed(code = btree::create(files.index))) {
        best_effort(blkfile::remove(files.records));
    }
    if (failed(code)) {
        best_effort(blkfile::remove(files.par));
    }
    return code;
}

Code isam::for_each_record(const RecordVisitor& visit) {
    RecordBlock block;
    Bytes keyBytes;
    Code code = m_records.scan(recfile::Scan::First, block);
    for (; !failed(code); code = m_records.scan(recfile::Scan::Next, block)) {
        RETURN_IF_FAILED(read_keys(block, keyBytes));
        RETURN_IF_FAILED(visit(block, keyBytes));
    }
    return code == Code::NoRecord ? Code::Ok : code;
}

Code isam::add_index(const Path& base, key_descriptor key, int& keyNumber) {
    std::vector<int> numbers;
    RETURN_IF_FAILED(add_indexes(base, {&key, 1}, numbers));
    keyNumber = numbers.front();
    return Code::Ok;
}

Code isam::add_indexes(const Path& base, std::span<const key_descriptor> keys, std::vector<int>& keyNumbers) {
    isam set;
    RETURN_IF_FAILED(set.open(base, OpenMode::Exclusive));
    par parameters;
    RETURN_IF_FAILED(parameters.open(FileSet(base).par, OpenMode::Exclusive));
    for (key_descriptor key : keys) {
        normalize(key);
        int number = 0;
        RETURN_IF_FAILED(parameters.add_key(key, number));
        key.tree = static_cast<int16_t>(number);
        if (const Code code = set.build_index(key); failed(code)) {
            best_effort(parameters.drop_key(number));
            best_effort(set.m_index.drop_tree());
            return code;
        }
        keyNumbers.push_back(number);
    }
    return Code::Ok;
}

Code isam::build_index(const key_descriptor& key) {
    m_keyExtent = std::max(m_keyExtent, key.extent());
    RETURN_IF_FAILED(m_index.select_keep(key.tree));
    RETURN_IF_FAILED(m_index.add_tree(key.duplicates != 0));
    return for_each_record([&](const RecordBlock& block, ByteView keyBytes) {
        return change_entries({}, entries_of(keyBytes, block.address, {&key, 1}), nothing_more);
    });
}

Code isam::check(const Path& base) {
    isam set;
    RETURN_IF_FAILED(set.open(base, OpenMode::ExclusiveRead));
    std::vector<uint32_t> addresses;
    std::vector<size_t> entryCounts(node_file::kTreeCount);
    RETURN_IF_FAILED(set.check_records(addresses, entryCounts));
    for (const key_descriptor& key : set.m_keys) {
        if (!key.is_dropped()) {
            RETURN_IF_FAILED(report_as(Code::TreeUnusable, set.m_index.select(key.tree)));
            RETURN_IF_FAILED(set.check_tree(addresses, entryCounts[static_cast<size_t>(key.tree)]));
        }
    }
    return Code::Ok;
}

/// Looks up every key of every record. Gives the records' addresses, ascending, and each tree's number of entries.
Code isam::check_records(std::vector<uint32_t>& addresses, std::vector<size_t>& entryCounts) {
    RETURN_IF_FAILED(for_each_record([&](const RecordBlock& block, ByteView keyBytes) {
        if (block.length == 0) {
            return Code::StrayEntry;  // An insertion was cut short after it had reserved the block.
        }
        for (const IndexEntry& entry : entries_of(keyBytes, block.address, m_keys)) {
            RETURN_IF_FAILED(report_as(Code::TreeUnusable, m_index.select(entry.tree)));
            RETURN_IF_FAILED(report_as(Code::KeyMissing, m_index.search(Search::EqualEntry, entry.key, entry.address)));
            ++entryCounts[static_cast<size_t>(entry.tree)];
        }
        addresses.push_back(block.address);
        return Code::Ok;
    }));
    return addresses.size() == m_records.header().liveRecords ? Code::Ok : Code::WrongRecordCount;
}

Code isam::check_tree(const std::vector<uint32_t>& addresses, size_t entryCount) {
    size_t seen = 0;
    Code code = m_index.search(Search::First);
    for (; !failed(code); code = m_index.search(Search::Next)) {
        if (++seen > entryCount || !std::ranges::binary_search(addresses, m_index.found_address())) {
            return Code::StrayEntry;
        }
    }
    return code == Code::EntryNotFound && seen == entryCount ? Code::Ok : Code::TreeWalkFailed;
}

Code isam::rebuild(const Path& base) {
    RETURN_IF_FAILED(check_exists(base));
    const FileSet files(base);
    RETURN_IF_FAILED(recfile::rebuild_vix(files.records));
    best_effort(blkfile::remove(files.index));
    RETURN_IF_FAILED(btree::create(files.index));

    isam set;
    RETURN_IF_FAILED(set.open(base, OpenMode::Exclusive));
    for (const key_descriptor& key : set.m_keys) {
        if (!key.is_dropped()) {
            RETURN_IF_FAILED(set.m_index.select(key.tree));
            RETURN_IF_FAILED(set.m_index.add_tree(key.duplicates != 0));
        }
    }
    return set.for_each_record([&](const RecordBlock& block, ByteView keyBytes) {
        const Code code = set.change_entries({}, entries_of(keyBytes, block.address, set.m_keys), nothing_more);
        // Only a key that is taken condemns a record; a full disk must not.
        return code == Code::EntryExists ? set.m_records.erase(block.address) : code;
    });
}

}  // namespace kuralim::server
