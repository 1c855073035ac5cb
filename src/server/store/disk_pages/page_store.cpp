#include "server/store/disk_pages/page_store.h"

#include "base/format.h"
#include "server/core/log.h"

namespace kuralim::server {
namespace {

using namespace disk_pages;

constexpr size_t kDataPagesPerDirectory = kPagesPerDirectory - 1;
constexpr size_t kIdsPerPage = 256;
/// Room that a page must have left after an insertion, so that its records can grow in place.
constexpr size_t kReserve = 512;

size_t directory_page(size_t logical) {
    return logical / kDataPagesPerDirectory * kPagesPerDirectory;
}

size_t directory_entry(size_t logical) {
    return logical % kDataPagesPerDirectory + 1;
}

size_t physical_page(size_t logical) {
    return directory_page(logical) + directory_entry(logical);
}

page_store::Id id_of(size_t logical, size_t slot) {
    return static_cast<page_store::Id>(logical * kIdsPerPage + slot);
}

size_t page_of(page_store::Id id) {
    return static_cast<size_t>(id) / kIdsPerPage;
}

size_t slot_of(page_store::Id id) {
    return static_cast<size_t>(id) % kIdsPerPage;
}

bool is_valid(page_store::Id id) {
    return id >= 0 && slot_of(id) < kSlotCount;
}

Page empty_directory() {
    Page page;
    page.fill(0xFF);
    return page;
}

void put_entry(uint8_t* entry, const data_page& page) {
    StoreLe32(entry, static_cast<uint32_t>(page.free_bytes()));
    entry[kEntryCountAt] = static_cast<uint8_t>(page.record_count());
}

void compact(data_page& page) {
    if (!page.compact()) {
        console_error("ERROR: ページが破壊されています。いくつかのレコードが欠けてしまいます。");
    }
}

}  // namespace

bool page_store::open(const Path& path, bool writable) {
    close();
    m_foundMarker = false;
    if (failed(m_pages.open(path, writable))) {
        return false;
    }
    bool ready = true;
    if (writable) {
        m_marker = path + "T";
        const Code marked = blkfile::create(m_marker);
        m_foundMarker = marked == Code::FileExists;
        ready = (m_foundMarker || !failed(marked)) && (m_pages.page_count() > 0 || append_directory());
    }
    if (!ready || !(m_foundMarker ? recover() : load_directories())) {
        close();
    }
    return is_open();
}

void page_store::close() {
    m_pages.close();
    m_usage.clear();
}

void page_store::close_and_unmark() {
    if (m_pages.is_writable() && flush()) {
        best_effort(blkfile::remove(m_marker));
    }
    close();
}

bool page_store::flush() {
    return !failed(m_pages.commit());
}

bool page_store::load_directories() {
    m_usage.clear();
    for (size_t number = 0; number < m_pages.page_count(); number += kPagesPerDirectory) {
        const Page* directory = m_pages.get_page(number);
        if (directory == nullptr) {
            return false;
        }
        for (size_t at = kEntrySize; at < kPageSize; at += kEntrySize) {
            m_usage.push_back({LoadLe16(&(*directory)[at]), (*directory)[at + kEntryCountAt]});
        }
    }
    return true;
}

bool page_store::recover() {
    for (size_t first = 0; first < m_pages.page_count(); first += kPagesPerDirectory) {
        Page directory = empty_directory();
        for (size_t entry = 1; entry < kPagesPerDirectory && first + entry < m_pages.page_count(); ++entry) {
            const Page* stored = m_pages.get_page(first + entry);
            if (stored == nullptr) {
                return false;
            }
            data_page page(*stored);
            compact(page);
            if (page.image() != *stored && !m_pages.write_page(first + entry, page.image())) {
                return false;
            }
            put_entry(&directory[entry * kEntrySize], page);
        }
        if (!m_pages.write_page(first, directory)) {
            return false;
        }
    }
    return load_directories();
}

bool page_store::append_directory() {
    const size_t expected = directory_page(m_usage.size());
    if (m_pages.page_count() != expected) {
        m_fatal(Format("PAGE::エラー２が発生しました。(%d!=%d)\nKuralimを終了いたします。", m_pages.page_count(),
                       expected));
        return false;
    }
    if (!m_pages.write_page(expected, empty_directory())) {
        return false;
    }
    m_usage.resize(m_usage.size() + kDataPagesPerDirectory);
    return true;
}

bool page_store::append_data_page(size_t logical) {
    const size_t expected = physical_page(logical);
    if (m_pages.page_count() != expected) {
        m_fatal(Format("PAGEでエラー１が発生しました。(%d!=%d)\nKuralimを終了いたします。", m_pages.page_count(),
                       expected));
        return false;
    }
    const data_page page;
    return m_pages.write_page(expected, page.image()) && write_usage(logical, page);
}

/// The first logical page that has room; the file grows when there is none.
std::optional<size_t> page_store::find_space(size_t need) {
    for (size_t logical = 0; logical < kMaxDirectories * kDataPagesPerDirectory; ++logical) {
        if (logical == m_usage.size() && !append_directory()) {
            break;
        }
        const Usage usage = m_usage[logical];
        if (usage.freeBytes == kUnusedEntry) {
            return append_data_page(logical) ? std::optional(logical) : std::nullopt;
        }
        if (usage.freeBytes >= need + kReserve && usage.records < kSlotCount) {
            return logical;
        }
    }
    return std::nullopt;
}

/// A sound copy of a data page.
std::optional<data_page> page_store::page_to_change(size_t logical) {
    const Page* stored = m_pages.get_page(physical_page(logical));
    if (stored == nullptr) {
        return std::nullopt;
    }
    data_page page(*stored);
    if (!page.is_sound() || m_usage[logical].freeBytes < page.tail_bytes()) {
        console_error("ERROR: ページが破壊されています。");
        compact(page);
    }
    return page;
}

/// Writes a data page and its directory entry, or neither.
bool page_store::store_page(size_t logical, const data_page& page) {
    const size_t number = physical_page(logical);
    const Page* stored = m_pages.get_page(number);
    if (stored == nullptr) {
        return false;
    }
    const data_page before(*stored);
    if (!m_pages.write_page(number, page.image())) {
        return false;
    }
    if (write_usage(logical, page)) {
        return true;
    }
    if (m_pages.write_page(number, before.image())) {
        write_usage(logical, before);
    }
    return false;
}

bool page_store::write_usage(size_t logical, const data_page& page) {
    std::array<uint8_t, kEntrySize> entry{};
    put_entry(entry.data(), page);
    m_usage[logical] = {LoadLe16(entry.data()), entry[kEntryCountAt]};
    return m_pages.write_part(directory_page(logical), directory_entry(logical) * kEntrySize, entry);
}

page_store::Id page_store::insert(ByteView data) {
    if (!m_pages.is_writable()) {
        return is_open() ? kReadOnly : kClosed;
    }
    const size_t need = kLengthSize + data.size();
    if (need + kReserve > kPageSize - kRecordArea) {
        return kNoSpace;
    }
    while (const auto logical = find_space(need)) {
        auto page = page_to_change(*logical);
        if (!page) {
            return kNoPage;
        }
        // When the directory promised too much, storing the page corrects it, so the page is not chosen again.
        const auto slot = page->first_empty_slot();
        const bool fits = slot && page->put(*slot, data);
        if (!store_page(*logical, *page)) {
            break;
        }
        if (fits) {
            return id_of(*logical, *slot);
        }
    }
    return kNoSpace;
}

page_store::Id page_store::change_record(Id id, const std::function<bool(data_page&, size_t slot)>& change) {
    if (!m_pages.is_writable()) {
        return is_open() ? kReadOnly : kClosed;
    }
    if (!is_valid(id)) {
        return kBadId;
    }
    auto page = page_to_change(page_of(id));
    if (!page) {
        return kNoPage;
    }
    if (!page->record(slot_of(id))) {
        return kBadId;
    }
    if (!change(*page, slot_of(id))) {
        return kDoesNotFit;
    }
    return store_page(page_of(id), *page) ? id : kNoSpace;
}

page_store::Id page_store::update(Id id, ByteView data) {
    return change_record(id, [data](data_page& page, size_t slot) { return page.put(slot, data); });
}

page_store::Id page_store::remove(Id id) {
    const Id result = change_record(id, [](data_page& page, size_t slot) {
        page.remove(slot);
        return true;
    });
    return std::min(result, 0);
}

std::optional<Sjis> page_store::read(Id id) {
    const Page* page = is_valid(id) ? m_pages.get_page(physical_page(page_of(id))) : nullptr;
    const auto data = page != nullptr ? RecordIn(*page, slot_of(id)) : std::nullopt;
    return data ? std::optional(Sjis::FromBytes(*data)) : std::nullopt;
}

std::vector<page_store::Id> page_store::ids() {
    std::vector<Id> result;
    for (size_t logical = 0; physical_page(logical) < m_pages.page_count(); ++logical) {
        const Page* page = m_pages.get_page(physical_page(logical));
        for (size_t slot = 0; page != nullptr && slot < kSlotCount; ++slot) {
            if (RecordIn(*page, slot)) {
                result.push_back(id_of(logical, slot));
            }
        }
    }
    return result;
}

size_t page_store::record_count() const {
    size_t count = 0;
    for (const Usage& usage : m_usage) {
        count += usage.freeBytes != kUnusedEntry ? usage.records : 0;
    }
    return count;
}

}  // namespace kuralim::server
