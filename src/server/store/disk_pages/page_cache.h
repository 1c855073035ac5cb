#pragma once

#include <unordered_map>

#include "formats/disk_pages.h"
#include "server/store/isam/blkfile.h"

namespace kuralim::server {

/// A file of pages, of which the 80 last used are kept in memory. A write reaches the file before it returns, so a
/// process that is killed loses nothing.
class page_cache {
public:
    /// A writer makes the file when it is missing, and keeps other writers out.
    Code open(const Path& path, bool writable);
    void close();
    bool is_open() const { return m_file.is_open(); }
    bool is_writable() const { return may_write(m_file.mode()); }
    Code commit() { return m_file.commit(); }

    size_t page_count() const { return m_pageCount; }
    /// Null when the page does not exist or cannot be read. Valid until the next call.
    const disk_pages::Page* get_page(size_t number);
    /// The number `page_count()` appends a page.
    bool write_page(size_t number, const disk_pages::Page& page);
    /// Changes some bytes of an existing page.
    bool write_part(size_t number, size_t offset, ByteView bytes);

private:
    struct Slot {
        disk_pages::Page page;
        uint64_t lastUse = 0;
    };

    disk_pages::Page& slot_for(size_t number);
    bool write(size_t number, size_t offset, ByteView bytes);

    blkfile m_file;
    size_t m_pageCount = 0;
    uint64_t m_uses = 0;
    std::unordered_map<size_t, Slot> m_slots;
};

}  // namespace kuralim::server
