#pragma once

#include <functional>
#include <vector>

#include "server/store/disk_pages/data_page.h"
#include "server/store/disk_pages/page_cache.h"

namespace kuralim::server {

/// Records of up to 3326 bytes in one file, each named by an id that survives every change but its removal.
///
/// A change is in the file when its call returns, or it has failed and the record is as before. A marker file stands
/// beside a writable store while it is open, so the next open knows whether it was closed. One caller at a time.
class page_store {
public:
    /// Logical page * 256 + slot; the negative results are the constants below.
    using Id = int32_t;

    static constexpr Id kClosed = -1;
    static constexpr Id kBadId = -2;
    static constexpr Id kNoPage = -3;
    static constexpr Id kNoSpace = -4;  ///< Also a failed write.
    static constexpr Id kDoesNotFit = -5;
    static constexpr Id kReadOnly = -6;

    /// `fatal` is told when a directory contradicts the file. If it returns, the insertion fails.
    explicit page_store(std::function<void(const Sjis&)> fatal) : m_fatal(std::move(fatal)) {}

    /// A writer that finds the marker calls `recover` first.
    bool open(const Path& path, bool writable);
    /// Leaves the marker, as does the destructor.
    void close();
    /// Removes the marker once everything is on the disk.
    void close_and_unmark();
    bool is_open() const { return m_pages.is_open(); }
    bool found_marker() const { return m_foundMarker; }
    /// Waits until what was written is on the disk.
    bool flush();
    /// Compacts every data page and makes the directories anew from the pages.
    bool recover();

    Id insert(ByteView data);
    /// Gives the id. `kDoesNotFit` when the record's page has no room for the new length.
    Id update(Id id, ByteView data);
    /// Gives 0.
    Id remove(Id id);
    std::optional<Sjis> read(Id id);

    /// Every record, in page and slot order.
    std::vector<Id> ids();
    /// What the directories say.
    size_t record_count() const;

private:
    struct Usage {
        uint16_t freeBytes = disk_pages::kUnusedEntry;
        uint8_t records = 0xFF;
    };

    bool load_directories();
    bool append_directory();
    bool append_data_page(size_t logical);
    std::optional<size_t> find_space(size_t need);
    std::optional<data_page> page_to_change(size_t logical);
    Id change_record(Id id, const std::function<bool(data_page&, size_t slot)>& change);
    bool store_page(size_t logical, const data_page& page);
    bool write_usage(size_t logical, const data_page& page);

    std::function<void(const Sjis&)> m_fatal;
    page_cache m_pages;
    Path m_marker;
    bool m_foundMarker = false;
    /// The entries of all directories, by logical page.
    std::vector<Usage> m_usage;
};

}  // namespace kuralim::server
