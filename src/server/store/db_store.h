#pragma once

#include "server/core/server.h"
#include "server/store/entry_index.h"
#include "server/store/keyword_list.h"

namespace kuralim::server {

/// The longest text of an entry: 1024 bytes with the zero byte that readers put after it.
constexpr size_t kMaxEntryText = 1023;

/// Whether an entry with these tags could still be marked deleted and, as a parent, count all its children.
bool has_room_to_grow(const TaggedRecord& tags, EntryNumber number);

/// The files of one database: the index records, their texts and the two lists.
///
/// An entry's text is written before its index record and removed after it, so the index never names a text that is
/// not there. Whatever a crash or a failed write leaves behind is for the repair to put right: until it has, the store
/// `needs_repair` and its marker stays.
class db_store {
public:
    explicit db_store(Server& server);

    /// `base` is the files' path without extension. Counts the entries.
    bool open_isam(const Path& base);
    /// What `open_isam` and a close would leave, without opening the store, where every file of its folder is as the
    /// last clean close in this process left it: what a check would find then was found before that close, and what
    /// counting would give is what the close saved. False otherwise, and `open_isam` is still to be called.
    bool take_sealed(const Path& base);
    void close_isam();
    bool is_open() const { return index.is_open(); }
    /// Saves the lists and waits until everything is on the disk.
    bool flush();

    /// Whether the last open found that the store had not been closed.
    bool found_marker() const { return pages.found_marker(); }
    bool needs_repair() const { return m_needsRepair; }
    void set_needs_repair(bool needed) { m_needsRepair = needed; }

    std::optional<TaggedRecord> read_tags(page_store::Id id);
    /// Nothing when the record's text is lost, or its id has come to name another entry's.
    std::optional<TaggedRecord> tags_of(const IndexRecord& record);
    /// The text of an entry; nothing when it is too long.
    std::optional<Sjis> build_text(const TaggedRecord& tags) const {
        return m_server.build_record(tags, kMaxEntryText);
    }

    // These change both halves of an entry, or neither, and keep the use counts, the totals and the parent list.
    bool insert(IndexRecord& record, const Sjis& text);
    /// Stores `record` in place of `old`. The text is written anew, and the old one removed last.
    bool replace(const IndexRecord& old, IndexRecord& record, const Sjis& text);
    /// Like `replace`, but the text keeps its id when its page has room.
    bool amend(const IndexRecord& old, IndexRecord& record, const Sjis& text);
    bool erase(const IndexRecord& record);

    /// Sets the totals and the parent list from the index.
    void count_entries(const std::vector<IndexRecord>& records);
    /// Sets the use counts from the index and saves the lists.
    void recount_lists(const std::vector<IndexRecord>& records);

    entry_index index;
    page_store pages;
    keyword_list categories;
    keyword_list keywords;
    /// Entries marked deleted count, here and in the lists.
    uint32_t totalParents = 0;
    uint32_t totalChildren = 0;
    /// Ascending.
    std::vector<uint32_t> parents;

private:
    bool open_files(const Path& base);
    bool texts_match(const std::vector<IndexRecord>& records);
    bool save_lists();
    /// Passes the outcome of a write on, and remembers a failure.
    bool written(bool succeeded);
    void count_uses(const IndexRecord& record, int change);

    /// Takes the state of the folder after a clean close, for `take_sealed`.
    void seal();

    Server& m_server;
    Path m_base;
    bool m_needsRepair = false;
};

}  // namespace kuralim::server
