#pragma once

#include <utility>

#include "base/file.h"
#include "server/store/db_store.h"
#include "server/store/group_settings.h"
#include "server/store/move_history.h"

namespace kuralim::server {

enum class [[nodiscard]] StoreResult{
    Stored = 0,
    Refused = -1,  ///< Too long, a number out of range, or a failing disk. Nothing was changed.
    NoParent = -2,
};

enum class [[nodiscard]] EntryResult{Done = 0, Missing = 1, Unreadable = 2, NotStored = 3};

enum class Recovery {
    Open,    ///< Opens the store; repairs only when it is known to need it.
    Report,  ///< Also logs what a repair would do.
    Repair,
};

/// A parent that a query selected, and the number of its children that it met.
struct ParentHit {
    uint32_t major = 0;
    uint32_t children = 0;

    bool operator==(const ParentHit&) const = default;
};

/// One database: a group of DATABASE.INI with its entries, lists and map.
///
/// An entry exists three times: as its note under NetworkPath, as its tagged record and as its index record. A change
/// that has returned survives the death of the process. Every call needs the registry's `db_lock`.
class db2 {
public:
    static constexpr int kNextNumber = -1;

    explicit db2(Server& server) : m_server(server), m_store(server) {}
    db2(const db2&) = delete;
    db2& operator=(const db2&) = delete;
    ~db2() { close_and_save(); }

    // The group and its store

    /// Reads the section and opens the store; false when either fails. Only once.
    bool load_group(int group);
    /// Writes the request's tags into the section, then loads it.
    bool add_group(int group, const TaggedRecord& request);
    /// Stores these group tags, or fails and changes nothing.
    bool rename_group(const TaggedRecord& changes);
    /// Writes the group tags and the totals to DATABASE.INI.
    bool write_totals();
    /// Sets or clears the mark by which the nightly maintenance removes the database.
    bool mark_for_deletion(bool marked);

    /// False when the store cannot be opened.
    bool db_recover(Recovery how = Recovery::Open);
    /// Whether the load found the store as this process last closed it, and so neither opened nor checked it.
    bool loaded_sealed() const { return m_sealed; }
    bool flush() { return m_store.flush(); }
    void reopen_and_save();
    void close_if_open() { m_store.close_isam(); }
    void close_and_save();
    /// Whether the store had not been closed when it was loaded; true only once.
    bool take_unclean_flag() { return std::exchange(m_wasUnclean, false); }

    const GroupSettings& group() const { return m_group; }
    /// The group tags with the totals as they are now.
    TaggedRecord listing() const;
    /// Stamps the group tag that tells web publishing of a change.
    void mark_updated();

    uint32_t total_parents() const { return m_store.totalParents; }
    uint32_t total_children() const { return m_store.totalChildren; }
    const std::vector<uint32_t>& parent_list() const { return m_store.parents; }

    Path data_folder() const { return DatabaseFolder(m_server.config.kuralimPath, m_group.short_name()); }
    Path note_folder() const { return DatabaseFolder(m_server.config.networkPath, m_group.short_name()); }
    Path note_path(EntryNumber number) const { return note_folder() / Path(number.NoteName() + ".NTD"); }
    /// As clients get it: relative to NetworkPath, with backslashes.
    Sjis relative_note_path(EntryNumber number) const;
    Path map_picture() const { return note_folder() / "MAP.PNG"; }

    // Entries

    /// A parent's MINX and MINC come from its index record.
    EntryResult find_record(EntryNumber number, TaggedRecord& tags);
    /// Numbers and stores an entry, and sets MAJR, MINR and FILE in `tags`. A major below 1 asks for a new parent, a
    /// minor below 0 for the parent's next child; the numbers of an existing entry rewrite it. `note`, when given,
    /// becomes the entry's note.
    StoreResult add_record(TaggedRecord& tags, int major, int minor, FileReplacement* note = nullptr);
    /// Stores the entry that MAJR and MINR name; without MAJR there is nothing to do.
    StoreResult set_parent_attr(TaggedRecord& tags, FileReplacement* note = nullptr);
    /// Sets or clears the deletion mark. A marked entry stays in totals, use counts and queries until it is purged.
    EntryResult delete_record(EntryNumber number, bool deleted);
    /// Removes the entries whose mark is older than [DB] HoldDates days, and all children of such a parent.
    void purge_deleted();

    // Categories and keywords

    keyword_list& categories() { return m_store.categories; }
    keyword_list& keywords() { return m_store.keywords; }
    /// Removes a name that no entry carries from its list.
    ListResult change_category(const Sjis& name);
    ListResult change_keyword(const Sjis& name);
    /// Renames in the list and in every entry.
    ListResult retag_category(const Sjis& oldName, const Sjis& newName, const Sjis& reading);
    ListResult retag_keyword(const Sjis& oldName, const Sjis& newName, const Sjis& reading);
    void recount_lists();

    // Queries. Results ascend by number; a date is the earliest to be found, as 14 digits.

    std::vector<uint32_t> list_minors_by_date(int major, const Sjis& date);
    std::vector<ParentHit> list_by_date(const Sjis& date);
    /// The parent alone, when it exists.
    std::vector<ParentHit> list_minors(int major);
    /// Also gives the number of the user's entries.
    std::vector<ParentHit> list_by_id(uint32_t userId, uint32_t& entries);
    std::vector<uint32_t> list_by_id_major(int major, uint32_t userId);
    /// The first word is the beginning of a keyword; each further word is a whole one. A child that matches through
    /// two of its keywords counts twice.
    std::vector<ParentHit> search_keywords(const std::vector<Sjis>& words);
    /// The same among the children of one parent.
    std::vector<uint32_t> search_category(int major, const std::vector<Sjis>& words);

    /// Clients compare these two with what they saw last to learn whether to load again.
    uint32_t changeCounter = 0;
    uint32_t mapCounter = 0;
    int openSessions = 0;
    move_history moves;

private:
    struct NameList;

    Profile directory() const { return Profile(DatabaseDirectoryFile(m_server.config.kuralimPath)); }
    bool open_isam();
    bool save_group(GroupSettings group, const std::function<void(IniText&)>& more = {});
    bool ready_to_read() { return m_store.is_open() || db_recover(); }
    bool ready_to_write();

    StoreResult DBRec(TaggedRecord& tags, FileReplacement* note);
    StoreResult insert_entry(TaggedRecord& tags, IndexRecord record, FileReplacement* note);
    StoreResult rewrite_entry(TaggedRecord& tags, const IndexRecord& old, FileReplacement* note);
    bool count_child(const IndexRecord& parent, int change, int minor);
    bool purge_entry(const IndexRecord& record, bool parentStays);

    NameList category_list();
    NameList keyword_names();
    std::optional<std::vector<IndexRecord>> carriers_of(const NameList& names, const Sjis& name);
    ListResult remove_name(const NameList& names, const Sjis& name);
    ListResult retag(const NameList& names, const Sjis& oldName, const Sjis& newName, const Sjis& reading);

    std::vector<EntryNumber> numbers_in(const KeyRange& range);
    std::vector<EntryNumber> match_keywords(const std::vector<Sjis>& words, EntryNumber first, EntryNumber last);

    Server& m_server;
    GroupSettings m_group;
    db_store m_store;
    bool m_loaded = false;
    bool m_wasUnclean = false;
    bool m_sealed = false;
};

}  // namespace kuralim::server
