#include "server/store/isam/isam.h"

#include "server/store/isam/par.h"

#include <algorithm>

namespace kuralim::server {
namespace {

Code as_no_record(Code code) {
    return code == Code::EntryNotFound || code == Code::NoCursor ? Code::NoRecord : code;
}

std::string_view part_of(std::string_view key, size_t offset, size_t length) {
    return key.substr(std::min(offset, key.size()), length);
}

}  // namespace

Code isam::open(const Path& base, OpenMode mode) {
    close();
    const Code code = open_files(base, mode);
    if (failed(code)) {
        close();
    }
    return code;
}

Code isam::open_files(const Path& base, OpenMode mode) {
    RETURN_IF_FAILED(check_exists(base));
    const FileSet files(base);
    par parameters;
    RETURN_IF_FAILED(parameters.open(files.par, mode));
    RETURN_IF_FAILED(m_records.open(files.records, mode));
    RETURN_IF_FAILED(m_index.open(files.index, mode));
    m_keys = parameters.keys();
    for (const key_descriptor& key : m_keys) {
        m_keyExtent = std::max(m_keyExtent, key.is_dropped() ? 0 : key.extent());
    }
    m_mode = mode;
    m_open = true;
    return Code::Ok;
}

void isam::close() {
    m_index.close();
    m_records.close();
    m_open = false;
    m_keys.clear();
    m_keyExtent = 0;
    m_current = {};
    m_locked = false;
    m_selected = kPhysicalOrder;
}

Code isam::commit() {
    RETURN_IF_FAILED(m_records.commit());
    return m_index.commit();
}

isam::Hold::~Hold() {
    if (m_owner) {
        m_set.m_held = false;
        best_effort(m_set.m_records.unlock_file());
    }
}

Code isam::lock_and_sync() {
    if (!m_open) {
        return Code::SetNotOpen;
    }
    bool changed = false;
    RETURN_IF_FAILED(m_records.lock_file());
    RETURN_IF_FAILED(m_records.changed(changed));
    RETURN_IF_FAILED(m_index.sync(changed));
    m_held = true;
    return Code::Ok;
}

Code isam::synced(Code busy, const std::function<Code()>& operation) {
    const Hold hold(*this);
    RETURN_IF_FAILED(hold.code() == Code::FileLockFailed ? busy : hold.code());
    return operation();
}

// Order and range

Code isam::index_number(std::string_view name, int& keyNumber) const {
    const auto found =
        std::ranges::find_if(m_keys, [&](const auto& key) { return !key.is_dropped() && key.name == name; });
    if (found == m_keys.end()) {
        return Code::NoSuchKey;
    }
    keyNumber = static_cast<int>(found - m_keys.begin()) + 1;
    return Code::Ok;
}

Code isam::select_index(int keyNumber) {
    if (!m_open) {
        return Code::SetNotOpen;
    }
    if (keyNumber != kPhysicalOrder) {
        const auto slot = static_cast<size_t>(keyNumber - 1);
        if (slot >= m_keys.size()) {
            return Code::BadKeyNumber;
        }
        if (m_keys[slot].is_dropped()) {
            return Code::KeyDropped;
        }
        RETURN_IF_FAILED(m_index.select(m_keys[slot].tree));
    }
    if (keyNumber != m_selected) {
        m_rangeStart.clear();
        m_rangeEnd.clear();
    }
    m_selected = keyNumber;
    return Code::Ok;
}

Code isam::require_index() const {
    return m_selected == kPhysicalOrder ? Code::NoIndexSelected : Code::Ok;
}

Code isam::set_range_start(ByteView image) {
    RETURN_IF_FAILED(require_index());
    m_rangeStart = key_build_bound(image, selected_key(), Bound::Start);
    return Code::Ok;
}

Code isam::set_range_end(ByteView image) {
    RETURN_IF_FAILED(require_index());
    m_rangeEnd = key_build_bound(image, selected_key(), Bound::End);
    return Code::Ok;
}

Code isam::clear_range_start() {
    m_rangeStart.clear();
    return require_index();
}

Code isam::clear_range_end() {
    m_rangeEnd.clear();
    return require_index();
}

// Positioning

Code isam::move(Move how, Lock lock) {
    const bool relative = how == Move::Next || how == Move::Previous;
    if (relative && m_current.address == 0) {
        return Code::NoCurrentRecord;
    }
    return position(lock, [&](RecordBlock& block) {
        if (m_selected == kPhysicalOrder) {
            return m_records.scan(relative ? recfile::Scan::Next : recfile::Scan::First, block);
        }
        RETURN_IF_FAILED(search_range(how));
        return live_block(m_index.found_address(), block);
    });
}

Code isam::seek(Search how, ByteView image, Lock lock) {
    RETURN_IF_FAILED(m_open ? require_index() : Code::SetNotOpen);
    return position(lock, [&](RecordBlock& block) {
        const std::string key = key_build(image, selected_key(), 0, EmptyTest::Off);
        if (key.empty()) {
            return Code::NoRecord;
        }
        RETURN_IF_FAILED(as_no_record(m_index.search(how, key, m_current.address)));
        return live_block(m_index.found_address(), block);
    });
}

Code isam::go_to(uint32_t address, Lock lock) {
    return position(lock, [&](RecordBlock& block) {
        RETURN_IF_FAILED(live_block(address, block));
        return reposition(block);
    });
}

Code isam::walk(const Visitor& visit) {
    RETURN_IF_FAILED(m_open ? require_index() : Code::SetNotOpen);
    m_current = {};
    m_locked = false;
    return synced(Code::RecordLocked, [&] {
        Code code = search_range(Move::First);
        for (; !failed(code); code = search_range(Move::Next)) {
            RETURN_IF_FAILED(visit(m_index.found_address(), m_index.found_key()));
        }
        return code == Code::NoRecord ? Code::Ok : code;
    });
}

/// Makes the record that `find` gives the current one.
Code isam::position(Lock lock, const std::function<Code(RecordBlock&)>& find) {
    return synced(Code::RecordLocked, [&] {
        RecordBlock block;
        if (const Code code = find(block); failed(code)) {
            m_current = {};
            m_locked = false;
            return code;
        }
        if (const Code code = lock == Lock::Yes ? m_records.lock_record(block.address) : Code::Ok; failed(code)) {
            if (m_current.address != 0 && !failed(m_records.info(m_current.address, block))) {
                best_effort(reposition(block));
            }
            return code;
        }
        m_current = block;
        m_locked = lock == Lock::Yes;
        return Code::Ok;
    });
}

/// Puts the index's cursor on the first entry inside the range that `how` meets.
Code isam::search_range(Move how) {
    const bool forward = how == Move::First || how == Move::Next;
    const Search onward = forward ? Search::Next : Search::Previous;
    Code code = Code::Ok;
    if (how == Move::First) {
        code = m_index.search(m_rangeStart.empty() ? Search::First : Search::AtLeast, m_rangeStart);
    } else if (how == Move::Last) {
        code = m_index.search(m_rangeEnd.empty() ? Search::Last : Search::AtMost, m_rangeEnd);
    } else {
        code = m_index.search(onward);
    }
    for (; !failed(code); code = m_index.search(onward)) {
        const std::string_view key = m_index.found_key();
        if (forward ? !m_rangeEnd.empty() && key > m_rangeEnd : key < m_rangeStart) {
            return Code::NoRecord;
        }
        if (is_inside_box(key)) {
            return Code::Ok;
        }
    }
    return as_no_record(code);
}

bool isam::is_inside_box(std::string_view key) const {
    const auto parts = selected_key().used_parts();
    size_t offset = parts.front().length;
    for (const KeyPart& part : parts.subspan(1)) {
        const std::string_view value = part_of(key, offset, part.length);
        if (value < part_of(m_rangeStart, offset, part.length) ||
            (!m_rangeEnd.empty() && value > part_of(m_rangeEnd, offset, part.length))) {
            return false;
        }
        offset += part.length;
    }
    return true;
}

Code isam::live_block(uint32_t address, RecordBlock& block) {
    RETURN_IF_FAILED(m_records.info(address, block));
    return block.freed ? Code::NoRecord : Code::Ok;
}

/// The leading bytes of a record, which hold all its keys.
Code isam::read_keys(const RecordBlock& block, Bytes& keyBytes) const {
    keyBytes.resize(std::min<size_t>(block.length, m_keyExtent));
    return m_records.read(block.address, keyBytes);
}

/// Puts the selected index's cursor on a record, so that moving goes on from it.
Code isam::reposition(const RecordBlock& block) {
    if (m_selected == kPhysicalOrder) {
        return Code::Ok;
    }
    Bytes keyBytes;
    RETURN_IF_FAILED(read_keys(block, keyBytes));
    const std::string key = key_build(keyBytes, selected_key(), 0, EmptyTest::On);
    return key.empty() ? Code::Ok : m_index.search(Search::EqualEntry, key, block.address);
}

Code isam::read(Bytes& image) const {
    if (m_current.address == 0) {
        return Code::NoCurrentRecord;
    }
    image.resize(m_current.length);
    return m_records.read(m_current.address, image);
}

// Changing

Code isam::check_writable(ByteView image) const {
    if (!m_open) {
        return Code::SetNotOpen;
    }
    if (!may_write(m_mode)) {
        return Code::SetReadOnly;
    }
    return image.size() < record_length() ? Code::RecordTooShort : Code::Ok;
}

Code isam::require_locked_record() const {
    if (m_current.address == 0) {
        return Code::NoCurrentRecord;
    }
    return m_locked ? Code::Ok : Code::RecordNotLocked;
}

isam::IndexEntries isam::entries_of(ByteView image, uint32_t address, std::span<const key_descriptor> keys) {
    IndexEntries entries;
    entries.reserve(keys.size());
    for (const key_descriptor& key : keys) {
        for (size_t occurrence = 0; !key.is_dropped() && occurrence < key.occurrences(); ++occurrence) {
            if (std::string bytes = key_build(image, key, occurrence, EmptyTest::On); !bytes.empty()) {
                entries.push_back({key.tree, std::move(bytes), address});
            }
        }
    }
    return entries;
}

/// Removes and adds index entries, then lets `finish` change the record. Any failure undoes the entries.
Code isam::change_entries(const IndexEntries& removed, const IndexEntries& added, const std::function<Code()>& finish) {
    const auto apply = [&](size_t step, bool undo) {
        const bool isRemoval = step < removed.size();
        const IndexEntry& entry = isRemoval ? removed[step] : added[step - removed.size()];
        RETURN_IF_FAILED(m_index.select_keep(entry.tree));
        return isRemoval != undo ? m_index.erase(entry.key, entry.address) : m_index.insert(entry.key, entry.address);
    };
    size_t done = 0;
    Code code = Code::Ok;
    while (done < removed.size() + added.size() && !failed(code = apply(done, false))) {
        ++done;
    }
    if (!failed(code)) {
        code = finish();
    }
    while (failed(code) && done > 0) {
        best_effort(apply(--done, true));
    }
    if (m_selected != kPhysicalOrder) {
        best_effort(m_index.select_keep(selected_key().tree));
    }
    return code;
}

Code isam::insert(ByteView image, uint32_t* address) {
    RETURN_IF_FAILED(check_writable(image));
    return synced(Code::SetBusy, [&] {
        RecordBlock block;
        RETURN_IF_FAILED(m_records.allocate(image.size(), block));
        const Code code = change_entries({}, entries_of(image, block.address, m_keys),
                                         [&] { return m_records.write(block.address, image); });
        if (failed(code)) {
            best_effort(m_records.erase(block.address));
        } else if (address != nullptr) {
            *address = block.address;
        }
        return code;
    });
}

Code isam::erase() {
    if (m_open && !may_write(m_mode)) {
        return Code::SetReadOnly;
    }
    RETURN_IF_FAILED(require_locked_record());
    const Code code = synced(Code::SetBusy, [&] {
        Bytes keyBytes;
        RETURN_IF_FAILED(read_keys(m_current, keyBytes));
        return change_entries(entries_of(keyBytes, m_current.address, m_keys), {},
                              [&] { return m_records.erase(m_current.address); });
    });
    unlock();
    return code;
}

Code isam::update(ByteView image) {
    RETURN_IF_FAILED(check_writable(image));
    RETURN_IF_FAILED(require_locked_record());
    const uint32_t oldAddress = m_current.address;
    const Code code = synced(Code::SetBusy, [&] {
        return replace_current(m_records.header().is_variable() ? image : image.first(record_length()));
    });
    m_records.unlock_record(oldAddress);
    m_locked = false;
    return code;
}

Code isam::replace_current(ByteView image) {
    Bytes oldKeyBytes;
    RETURN_IF_FAILED(read_keys(m_current, oldKeyBytes));
    RecordBlock target = m_current;
    const bool moves = image.size() > m_current.capacity;
    if (moves) {
        RETURN_IF_FAILED(m_records.allocate(image.size(), target));
    }
    target.length = static_cast<uint16_t>(image.size());

    IndexEntries removed = entries_of(oldKeyBytes, m_current.address, m_keys);
    IndexEntries added;
    for (IndexEntry& entry : entries_of(image, target.address, m_keys)) {
        if (std::erase(removed, entry) == 0) {
            added.push_back(std::move(entry));
        }
    }
    const Code code = change_entries(removed, added, [&] {
        RETURN_IF_FAILED(m_records.write(target.address, image));
        return moves ? m_records.erase(m_current.address) : Code::Ok;
    });
    if (moves) {
        best_effort(failed(code) ? m_records.erase(target.address) : reposition(target));
    }
    RETURN_IF_FAILED(code);
    m_current = target;
    return Code::Ok;
}

void isam::unlock(uint32_t address) {
    if (address != 0) {
        m_records.unlock_record(address);
    } else if (m_locked) {
        m_records.unlock_record(m_current.address);
    }
    m_locked = m_locked && address != 0 && address != m_current.address;
}

void isam::unlock_all() {
    m_records.unlock_all();
    m_locked = false;
}

}  // namespace kuralim::server
