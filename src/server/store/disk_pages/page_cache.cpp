#include "server/store/disk_pages/page_cache.h"

#include <algorithm>

#include "base/format.h"
#include "server/core/log.h"

namespace kuralim::server {
namespace {

using namespace disk_pages;

constexpr size_t kCachedPages = 80;

uint32_t position_of(size_t page, size_t offset) {
    return static_cast<uint32_t>(page * kPageSize + offset);
}

}  // namespace

Code page_cache::open(const Path& path, bool writable) {
    close();
    if (writable && !blkfile::exists(path)) {
        RETURN_IF_FAILED(blkfile::create(path));
    }
    RETURN_IF_FAILED(m_file.open(path, writable ? OpenMode::Exclusive : OpenMode::SharedRead));
    m_pageCount = std::min<size_t>(m_file.size() / kPageSize, kMaxDirectories * kPagesPerDirectory);
    return Code::Ok;
}

void page_cache::close() {
    m_file.close();
    m_slots.clear();
    m_pageCount = 0;
}

const Page* page_cache::get_page(size_t number) {
    if (number >= m_pageCount) {
        return nullptr;
    }
    const bool cached = m_slots.contains(number);
    Page& page = slot_for(number);
    if (!cached && failed(m_file.read(position_of(number, 0), page))) {
        m_slots.erase(number);
        return nullptr;
    }
    return &page;
}

bool page_cache::write_page(size_t number, const Page& page) {
    if (!write(number, 0, page)) {
        m_slots.erase(number);
        return false;
    }
    slot_for(number) = page;
    m_pageCount = std::max(m_pageCount, number + 1);
    return true;
}

bool page_cache::write_part(size_t number, size_t offset, ByteView bytes) {
    m_slots.erase(number);
    return write(number, offset, bytes);
}

bool page_cache::write(size_t number, size_t offset, ByteView bytes) {
    const Code code = m_file.write(position_of(number, offset), bytes);
    if (failed(code)) {
        console_error(number == m_pageCount ? Sjis("NO File Space") : Format("Write Error %d", code));
    }
    return !failed(code);
}

Page& page_cache::slot_for(size_t number) {
    if (m_slots.size() >= kCachedPages && !m_slots.contains(number)) {
        m_slots.erase(std::ranges::min_element(m_slots, {}, [](const auto& slot) { return slot.second.lastUse; }));
    }
    Slot& slot = m_slots[number];
    slot.lastUse = ++m_uses;
    return slot.page;
}

}  // namespace kuralim::server
