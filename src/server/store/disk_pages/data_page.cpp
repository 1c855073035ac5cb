#include "server/store/disk_pages/data_page.h"

#include <algorithm>

namespace kuralim::server {

using namespace disk_pages;

data_page::data_page() {
    StoreLe16(m_image.data(), kRecordArea);
}

std::optional<size_t> data_page::first_empty_slot() const {
    for (size_t slot = 0; slot < kSlotCount; ++slot) {
        if (offset(slot) == 0) {
            return slot;
        }
    }
    return std::nullopt;
}

size_t data_page::record_count() const {
    size_t count = 0;
    for (size_t slot = 0; slot < kSlotCount; ++slot) {
        count += offset(slot) != 0 ? 1 : 0;
    }
    return count;
}

size_t data_page::free_bytes() const {
    size_t used = kRecordArea;
    for (size_t slot = 0; slot < kSlotCount; ++slot) {
        if (const auto data = record(slot)) {
            used += kLengthSize + data->size();
        }
    }
    return kPageSize - std::min(used, kPageSize);
}

bool data_page::is_sound() const {
    size_t used = kRecordArea;
    for (size_t slot = 0; slot < kSlotCount; ++slot) {
        if (offset(slot) == 0) {
            continue;
        }
        const auto data = record(slot);
        if (!data || offset(slot) + kLengthSize + data->size() > end()) {
            return false;
        }
        used += kLengthSize + data->size();
    }
    return used <= end() && end() <= kPageSize;
}

bool data_page::put(size_t slot, ByteView data) {
    const auto old = record(slot);
    if (old && data.size() <= old->size()) {
        write_at(offset(slot), data);
        return true;
    }
    const size_t need = kLengthSize + data.size();
    if (tail_bytes() < need) {
        if (free_bytes() + (old ? kLengthSize + old->size() : 0) < need) {
            return false;
        }
        remove(slot);
        compact();
    }
    append(slot, data);
    return true;
}

bool data_page::compact() {
    data_page fresh;
    bool keptAll = true;
    for (size_t slot = 0; slot < kSlotCount; ++slot) {
        const auto data = record(slot);
        if (data && kLengthSize + data->size() <= fresh.tail_bytes()) {
            fresh.append(slot, *data);
        } else if (offset(slot) != 0) {
            keptAll = false;
        }
    }
    *this = fresh;
    return keptAll;
}

void data_page::set_offset(size_t slot, size_t offset) {
    StoreLe16(&m_image[SlotAt(slot)], static_cast<uint32_t>(offset));
}

void data_page::write_at(size_t offset, ByteView data) {
    StoreLe16(&m_image[offset], static_cast<uint32_t>(data.size()));
    std::ranges::copy(data, m_image.data() + offset + kLengthSize);
}

void data_page::append(size_t slot, ByteView data) {
    const size_t at = end();
    write_at(at, data);
    set_offset(slot, at);
    StoreLe16(m_image.data(), static_cast<uint32_t>(at + kLengthSize + data.size()));
}

}  // namespace kuralim::server
