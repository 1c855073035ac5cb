#pragma once

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "base/profile.h"

namespace kuralim::server {

/// The outcome of a change of a list. A refusal's value is added to the command's code in the reply.
enum class [[nodiscard]] ListResult{
    Done = 0,          NameExists = 1, ReadingExists = 2, BothExist = 3,
    NoSuchEntry = 4,  ///< Also an empty name, and a keyword that is still in use.
    CategoryInUse = 8, NotStored = 9,
};

/// The categories or the keywords of a database, each with its reading and the number of entries that carry it, kept
/// in one section of DB2.INI. Names are cut to the 32 bytes that the index holds. One caller at a time.
class keyword_list {
public:
    enum class Filter { All, InUse };

    /// Loads the section, forgetting the use counts that were not saved.
    void attach(const Sjis& section, const Path& path);
    bool save() const;

    // A change is saved at once, or not made.
    ListResult add(const Sjis& name, const Sjis& reading);
    ListResult remove(const Sjis& name);
    ListResult replace(const Sjis& oldName, const Sjis& newName, const Sjis& newReading);

    bool empty() const { return m_entries.empty(); }
    bool contains(const Sjis& name) const;
    int use_count(const Sjis& name) const;
    /// A count above 0 adds an unknown name, with itself as its reading. Counts stop at 0.
    void set_use_count(const Sjis& name, int count);
    void count_use(const Sjis& name, int change) { set_use_count(name, use_count(name) + change); }
    void clear_counts();

    /// One tagged record for each entry, ordered by reading, as clients receive them.
    std::vector<Sjis> records(Filter filter) const;

private:
    struct Entry {
        Sjis reading;
        uint16_t uses = 0;
        bool operator==(const Entry&) const = default;
    };
    using Entries = std::map<Sjis, Entry>;

    ListResult commit_with(Entries entries, const Sjis& name, Entry entry);
    ListResult commit(Entries entries);

    Profile m_file;
    Sjis m_section;
    Entries m_entries;
    /// The entries that the last save wrote, and the file's contents right after it: while the file still holds
    /// those, the same entries saved again would change nothing, and are not locked, read and compared again.
    mutable Entries m_saved;
    mutable std::optional<std::pair<std::uint64_t, std::uint64_t>> m_savedFile;  ///< Identity and revision.
};

}  // namespace kuralim::server
