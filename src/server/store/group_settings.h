#pragma once

#include "base/profile.h"
#include "formats/tagged_record.h"
#include "server/core/range_list.h"
#include "server/core/server.h"

namespace kuralim::server {

/// A database's section of DATABASE.INI, as the tags under which clients know its keys.
struct GroupSettings {
    static constexpr int kTeachersGrade = -2;
    static constexpr int kWholeSchool = 0;

    /// Reads the section over the tags. False when it has no name, or no short name that is one plain name.
    bool read_group(const IniText& directory, int group, const Server& server);
    /// Writes the tags back, all but the date of creation.
    void write(IniText& directory) const;
    /// Writes the keys that a request for a new database carries; it has no say in the short name.
    static void write_request(IniText& directory, int group, const TaggedRecord& request);
    /// Whether the name would still be there when DATABASE.INI is read again.
    static bool is_usable_name(const Sjis& name);

    const Sjis& name() const { return tags.Get("NAME"); }
    const Sjis& short_name() const { return tags.Get("CTLG"); }
    bool is_on(Tag tag) const { return tags.Number(tag) != 0; }
    bool is_owner(const user_record& user) const { return owners.contains(user.classNumber, user.id); }
    bool is_manager(const user_record& user) const { return user.teacher || is_owner(user); }

    int number = 0;
    TaggedRecord tags;
    int grade = kWholeSchool;
    /// School years since the database was made; 0 for another school's.
    int age = 0;
    range_list owners;
};

}  // namespace kuralim::server
