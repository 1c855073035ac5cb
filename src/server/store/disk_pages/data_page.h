#pragma once

#include "formats/disk_pages.h"

namespace kuralim::server {

/// One data page of the page store, in memory. Slots count from 0.
class data_page {
public:
    /// An empty page.
    data_page();
    explicit data_page(const disk_pages::Page& image) : m_image(image) {}

    const disk_pages::Page& image() const { return m_image; }
    std::optional<ByteView> record(size_t slot) const { return disk_pages::RecordIn(m_image, slot); }
    std::optional<size_t> first_empty_slot() const;
    size_t record_count() const;
    /// With the space of removed records, which only a compaction makes usable.
    size_t free_bytes() const;
    /// The space behind the last record.
    size_t tail_bytes() const { return disk_pages::kPageSize - end(); }
    /// Whether every slot leads to a record in the used area. The operations below need a sound page.
    bool is_sound() const;

    /// Stores a record in the slot, in place when it is no longer than the one there. False, and no change, when the
    /// page has no room.
    bool put(size_t slot, ByteView data);
    void remove(size_t slot) { set_offset(slot, 0); }
    /// Closes the gaps, and makes any page sound. Records keep their slots; false when damaged ones were dropped.
    bool compact();

private:
    size_t end() const { return LoadLe16(m_image.data()); }
    size_t offset(size_t slot) const { return LoadLe16(&m_image[disk_pages::SlotAt(slot)]); }
    void set_offset(size_t slot, size_t offset);
    void write_at(size_t offset, ByteView data);
    void append(size_t slot, ByteView data);

    disk_pages::Page m_image{};
};

}  // namespace kuralim::server
