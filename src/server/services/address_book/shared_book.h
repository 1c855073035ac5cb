#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "server/services/spool.h"

namespace kuralim::server {

/// The region that the address book files a prefecture under.
Sjis prefecture_area(const Sjis& prefecture);

/// Who changes the shared book. A member's owner may always; others only with `mayOverride`.
struct BookEditor {
    std::uint32_t userId = 0;
    bool mayOverride = true;
};

/// Whether a change gives the member a new date. Only dated changes of the school's own member are announced.
enum class Dating { Now, Unchanged };

/// MINNAADR.INI, the address book of partner schools, with its members in memory. Safe from any thread.
class SharedBook {
public:
    SharedBook(Server& server, Spool& spool) : m_server(server), m_spool(spool) {}

    /// [Postman] MinnaAddress: 0 takes no part, 1 accepts every school, 2 accepts the selected kinds.
    int participation() const { return m_server.config.file.GetInt("Postman", "MinnaAddress", 1); }

    /// Brings the school's own member up to date, loads the book and removes members that share an address.
    void minna_startup();
    void minna_load_select();

    /// In byte order of their sections.
    std::vector<TaggedRecord> members() const;
    /// NAME, KANA and CNT of each keyword in use.
    std::vector<TaggedRecord> keywords() const;

    Status minna_add_member(const TaggedRecord& record);
    /// These act on the member that SECT names. A refusal is no failure. Keys without a tag stay as they are.
    Status minna_change_member(const BookEditor& editor, const TaggedRecord& record, Dating dating);
    Status minna_remove(const BookEditor& editor, const Sjis& section);
    /// Replaces the member with the same address, or else the same telephone number, or adds one.
    Status merge_received(TaggedRecord record);

    /// Sends a record to the directory's n-th address. False when there is no such address.
    bool minna_send_record(TaggedRecord record, int n);
    /// Announces the school's own member, if the school takes part.
    void minna_send_auto();

    /// The nightly steps: the own member is announced again before it expires elsewhere, and silent schools expire.
    void dbpack_minna_announce();
    void dbpack_minna_expire();

private:
    Profile file() const;
    std::optional<Sjis> own_section(const IniText& book) const;
    void minna_load_member(const IniText& book, const Sjis& section);
    Status minna_write_member(std::optional<Sjis> section, TaggedRecord record, Dating dating);
    void announce_manual_change(const Sjis& section);
    /// Gives the edit of the book that brings the school's own member up to date.
    std::function<void(IniText&)> minna_update_school();
    static void normalise_all(IniText& book);
    void load_members();
    void remove_doubles();
    bool may_change(const BookEditor& editor, const Sjis& section) const;
    Day limit_day(const Sjis& key, int fallback) const;

    Server& m_server;
    Spool& m_spool;
    mutable std::recursive_mutex minna_lock;  ///< Keeps the file and the table in step.
    std::map<Sjis, TaggedRecord> minna_members;
};

}  // namespace kuralim::server
