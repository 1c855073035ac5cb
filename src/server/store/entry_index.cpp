#include "server/store/entry_index.h"

#include <algorithm>
#include <utility>

#include "server/core/log.h"

namespace kuralim::server {
namespace {

constexpr KeyPart kMajor{IndexRecord::kMajorAt, 2, PartType::Int16};
constexpr KeyPart kMinor{IndexRecord::kMinorAt, 2, PartType::Int16};
constexpr size_t kNumbersSize = 4;

constexpr KeyPart name_part(int offset) {
    return {static_cast<uint16_t>(offset), IndexRecord::kNameSize, PartType::Text};
}

key_descriptor make_key(std::string name, std::initializer_list<KeyPart> parts) {
    key_descriptor key{.name = std::move(name), .partCount = static_cast<uint16_t>(parts.size())};
    std::ranges::copy(parts, key.parts.begin());
    return key;
}

/// In the order of `Key`.
const std::vector<key_descriptor>& key_table() {
    static const std::vector<key_descriptor> table{
        make_key("number", {kMajor, kMinor}),
        make_key("id", {{IndexRecord::kAuthorAt, 4, PartType::Int32}, kMajor, kMinor}),
        make_key("date", {kMajor, kMinor, {IndexRecord::kDateAt, IndexRecord::kDateSize, PartType::Text}}),
        make_key("category", {name_part(IndexRecord::kCategoryAt), kMajor, kMinor}),
        make_key("key1", {name_part(IndexRecord::kKeywordsAt), kMajor, kMinor}),
        make_key("key2", {name_part(IndexRecord::kKeywordsAt + IndexRecord::kNameSize), kMajor, kMinor}),
        make_key("key3", {name_part(IndexRecord::kKeywordsAt + 2 * IndexRecord::kNameSize), kMajor, kMinor}),
    };
    return table;
}

Code create_isam(const Path& base) {
    const FileSet files(base);
    for (const Path& file : {files.par, files.records, files.index}) {
        best_effort(blkfile::remove(file));
    }
    if (const Code code = isam::create(base, IndexRecord::kSize); failed(code)) {
        console_error(Format("ISAM:%s", base));
        return code;
    }
    std::vector<int> keyNumbers;
    if (const Code code = isam::add_indexes(base, key_table(), keyNumbers); failed(code)) {
        console_error(Format("ISAMIDX:%s", base));
        return code;
    }
    return Code::Ok;
}

/// Whether the files are at fault, and not the disk, the rights or another process.
bool is_beyond_rebuilding(Code code) {
    switch (code) {
    case Code::SetNotFound:
    case Code::NotAPar:
    case Code::ParHeaderReadFailed:
    case Code::ParReadFailed:
    case Code::TooManyKeys:
    case Code::BadKeyName:
    case Code::BadDuplicatesFlag:
    case Code::BadRepeatedFlag:
    case Code::BadPartCount:
    case Code::BadPart:
    case Code::BadTreeNumber:
    case Code::TreeExists:
    case Code::NoSuchKey:
    case Code::NotARecordFile:
    case Code::RecordHeaderReadFailed:
    case Code::BadRecordLength:
    case Code::BadBlock: return true;
    default: return false;
    }
}

int decode_number(std::string_view key, size_t offset) {
    constexpr uint16_t kSignBit = 0x8000;
    return LoadBe16(&AsBytes(key)[offset]) ^ kSignBit;
}

}  // namespace

KeyRange KeyRange::of(Key key, const IndexRecord& pattern, EntryNumber first, EntryNumber last) {
    KeyRange range{key, pattern, pattern};
    range.lower.number = first;
    range.upper.number = last;
    return range;
}

entry_index::Opened entry_index::open(const Path& base, bool distrust) {
    const auto openSet = [&] {
        RETURN_IF_FAILED(m_set.open(base, OpenMode::Shared));
        return find_key_numbers(base);
    };
    close();
    bool mended = distrust || failed(isam::check(base));
    Code code = mended ? isam::rebuild(base) : Code::Ok;
    // A full disk has no room for a rebuild, but a set that passes the check can do without one.
    if (!failed(code) || !failed(isam::check(base))) {
        code = openSet();
    }
    if (is_beyond_rebuilding(code)) {
        close();
        mended = true;
        if (!failed(code = create_isam(base))) {
            code = openSet();
        }
    }
    if (failed(code)) {
        close();
        console_error(Format("ISAM:%sがオープンできません。 return code=%d", base, code));
        return Opened::Failed;
    }
    return mended ? Opened::Mended : Opened::Sound;
}

Code entry_index::find_key_numbers(const Path& base) {
    for (size_t i = 0; i < m_keyNumbers.size(); ++i) {
        const key_descriptor& wanted = key_table()[i];
        Code code = m_set.index_number(wanted.name, m_keyNumbers[i]);
        if (!failed(code) && !std::ranges::equal(m_set.key(m_keyNumbers[i]).used_parts(), wanted.used_parts())) {
            code = Code::BadPart;
        }
        if (failed(code)) {
            const Sjis label = static_cast<Key>(i) == Key::Id ? "ID" : Sjis::FromBytes(wanted.name);
            console_error(Format("ISAM:データベース(%s)のKey(%s)がありません。 return code=%d", base, label, code));
            return code;
        }
    }
    return m_set.record_length() == IndexRecord::kSize ? Code::Ok : Code::BadRecordLength;
}

Code entry_index::select(Key key) {
    RETURN_IF_FAILED(m_set.select_index(m_keyNumbers[static_cast<size_t>(key)]));
    RETURN_IF_FAILED(m_set.clear_range_start());
    return m_set.clear_range_end();
}

Code entry_index::select(const KeyRange& range) {
    RETURN_IF_FAILED(select(range.key));
    RETURN_IF_FAILED(m_set.set_range_start(range.lower.encode()));
    return m_set.set_range_end(range.upper.encode());
}

Code entry_index::seek(EntryNumber number, Lock lock) {
    if (!std::in_range<uint16_t>(number.major) || !std::in_range<uint16_t>(number.minor)) {
        return Code::NoRecord;  // It would wrap round to another entry's number.
    }
    std::array<uint8_t, kNumbersSize> image{};
    StoreLe16(&image[IndexRecord::kMajorAt], static_cast<uint32_t>(number.major));
    StoreLe16(&image[IndexRecord::kMinorAt], static_cast<uint32_t>(number.minor));
    RETURN_IF_FAILED(select(Key::Number));
    return m_set.seek(Search::Equal, image, lock);
}

Code entry_index::read(uint32_t address, IndexRecord& record) const {
    IndexRecord::Image image;
    RETURN_IF_FAILED(m_set.read_at(address, image));
    record = IndexRecord::decode(image);
    return Code::Ok;
}

Code entry_index::find(EntryNumber number, IndexRecord& record) {
    RETURN_IF_FAILED(seek(number, Lock::No));
    return read(m_set.current().address, record);
}

Code entry_index::last(IndexRecord& record) {
    RETURN_IF_FAILED(select(Key::Number));
    RETURN_IF_FAILED(m_set.move(Move::Last));
    return read(m_set.current().address, record);
}

Code entry_index::all_records(std::vector<IndexRecord>& records) {
    RETURN_IF_FAILED(select(Key::Number));
    return collect_records(records);
}

Code entry_index::records_in(const KeyRange& range, std::vector<IndexRecord>& records) {
    RETURN_IF_FAILED(select(range));
    return collect_records(records);
}

Code entry_index::collect_records(std::vector<IndexRecord>& records) {
    return m_set.walk([&](uint32_t address, std::string_view) {
        IndexRecord record;
        RETURN_IF_FAILED(read(address, record));
        records.push_back(std::move(record));
        return Code::Ok;
    });
}

Code entry_index::numbers_in(const KeyRange& range, std::vector<EntryNumber>& numbers) {
    RETURN_IF_FAILED(select(range));
    return m_set.walk([&](uint32_t, std::string_view key) {
        if (key.size() < kNumbersSize) {
            return Code::StrayEntry;
        }
        const size_t at = range.key == Key::Date ? 0 : key.size() - kNumbersSize;
        numbers.push_back({decode_number(key, at), decode_number(key, at + kMajor.length)});
        return Code::Ok;
    });
}

Code entry_index::rewrite(const IndexRecord& record) {
    RETURN_IF_FAILED(seek(record.number, Lock::Yes));
    return m_set.update(record.encode());
}

Code entry_index::erase(EntryNumber number) {
    RETURN_IF_FAILED(seek(number, Lock::Yes));
    return m_set.erase();
}

}  // namespace kuralim::server
