#include "server/store/db_store.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <tuple>

namespace kuralim::server {
namespace {

/// Tells one state of a file from another as settings files are told apart: a write, a rename, a link or a change of
/// mode moves the change time, and no program can put that back the way `touch -r` puts back the modification time.
using Stamp = std::tuple<dev_t, ino_t, nlink_t, off_t, std::time_t, long, std::time_t, long>;

std::optional<Stamp> stamp_of(const std::string& name) {
    struct stat about {};
    if (::lstat(name.c_str(), &about) != 0) {
        return std::nullopt;
    }
    return Stamp{about.st_dev,         about.st_ino,          about.st_nlink,       about.st_size,
                 about.st_mtim.tv_sec, about.st_mtim.tv_nsec, about.st_ctim.tv_sec, about.st_ctim.tv_nsec};
}

/// A store's folder, then each name in it, as a clean close left them, with the parents that the store held.
struct Seal {
    std::vector<std::pair<std::string, Stamp>> stamps;
    std::vector<uint32_t> parents;
    uint32_t totalParents = 0;
    uint32_t totalChildren = 0;
};

/// By the native name of the store's base. Servers in one process may share a school: each open changes the folder.
struct Seals {
    std::mutex lock;
    std::map<std::string, Seal> byBase;
};

Seals& seals() {
    static Seals all;
    return all;
}

/// Every name in the folder, or nothing where it cannot be listed.
std::optional<std::vector<std::string>> names_in(const std::string& folder) {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
        if (const std::string_view name = entry->d_name; name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    ::closedir(listing);
    return names;
}

/// Every page is in the file already, and the marker stays, so the next start repairs the store.
[[noreturn]] void end_process(Server& server, const Sjis& message) {
    server.debug(Trace::PageStore, LogLevel::Error, "%s", message);
    admin_message(message);
    std::_Exit(EXIT_FAILURE);
}

}  // namespace

bool has_room_to_grow(const TaggedRecord& tags, EntryNumber number) {
    TaggedRecord grown = tags;
    const auto reserve = [&grown](Tag tag, size_t size) {
        if (Sjis& value = grown[tag]; value.size() < size) {
            value = Sjis::Repeat('0', size);
        }
    };
    reserve("DELF", 1);
    reserve("DELT", IndexRecord::kDateSize);
    if (number.IsParent()) {
        reserve("MINC", 3);
        reserve("MINX", 3);
    }
    return grown.Build(kMaxEntryText).has_value();
}

db_store::db_store(Server& server)
    : pages([&server](const Sjis& message) { end_process(server, message); }), m_server(server) {}

bool db_store::open_isam(const Path& base) {
    close_isam();
    if (open_files(base)) {
        return true;
    }
    m_needsRepair = true;
    index.close();
    pages.close();
    return false;
}

bool db_store::take_sealed(const Path& base) {
    const std::string native = base.Native();
    std::unique_lock held(seals().lock);
    const auto found = seals().byBase.find(native);
    if (found == seals().byBase.end()) {
        return false;
    }
    const Seal& seal = found->second;
    for (const auto& [name, stamp] : seal.stamps) {
        if (stamp_of(name) != stamp) {
            seals().byBase.erase(found);
            return false;
        }
    }
    Seal taken = seal;
    held.unlock();
    close_isam();
    categories.attach("Category", base + ".INI");
    keywords.attach("Keyword", base + ".INI");
    // Empty lists too are as that close saved them: counted then from the entries, which have not changed since.
    parents = std::move(taken.parents);
    totalParents = taken.totalParents;
    totalChildren = taken.totalChildren;
    m_base = base;
    m_needsRepair = false;
    return true;
}

void db_store::seal() {
    const std::string base = m_base.Native();
    const std::string folder = base.substr(0, base.rfind('/') + 1);
    Seal seal{{}, parents, totalParents, totalChildren};
    const auto folderStamp = stamp_of(folder);
    const auto names = names_in(folder);
    // A marker left by a failed flush is for the next open to find.
    bool complete = folderStamp && names && stamp_of(folder) == folderStamp && !blkfile::exists(m_base + ".PGT");
    if (complete) {
        seal.stamps.emplace_back(folder, *folderStamp);
        for (const std::string& name : *names) {
            const auto stamp = stamp_of(folder + name);
            complete = complete && stamp;
            seal.stamps.emplace_back(folder + name, stamp.value_or(Stamp{}));
        }
    }
    const std::lock_guard held(seals().lock);
    if (complete) {
        seals().byBase[base] = std::move(seal);
    } else {
        seals().byBase.erase(base);
    }
}

bool db_store::open_files(const Path& base) {
    m_base = base;
    {
        const std::lock_guard held(seals().lock);
        seals().byBase.erase(base.Native());
    }
    // The page store comes first: it keeps a second server out, and its marker covers what is done to the index.
    if (!pages.open(base + ".PG", true)) {
        return false;
    }
    const entry_index::Opened opened = index.open(base, pages.found_marker());
    std::vector<IndexRecord> records;
    if (opened == entry_index::Opened::Failed || failed(index.all_records(records))) {
        return false;
    }
    if (!texts_match(records)) {
        m_needsRepair = true;
        if (!pages.recover()) {
            return false;
        }
    }
    m_needsRepair = m_needsRepair || opened == entry_index::Opened::Mended;

    categories.attach("Category", base + ".INI");
    keywords.attach("Keyword", base + ".INI");
    if (categories.empty()) {
        recount_lists(records);
    }
    count_entries(records);
    return true;
}

bool db_store::texts_match(const std::vector<IndexRecord>& records) {
    std::vector<page_store::Id> named;
    named.reserve(records.size());
    for (const IndexRecord& record : records) {
        named.push_back(record.textId);
    }
    std::ranges::sort(named);
    return named == pages.ids() && named.size() == pages.record_count();
}

void db_store::close_isam() {
    if (!is_open()) {
        return;
    }
    const bool safe = save_lists() && !failed(index.commit()) && !m_needsRepair;
    index.close();
    if (safe) {
        pages.close_and_unmark();
        seal();
    } else {
        pages.close();
    }
}

bool db_store::flush() {
    return !is_open() || (save_lists() && pages.flush() && !failed(index.commit()));
}

bool db_store::save_lists() {
    const bool categoriesSaved = categories.save();
    return keywords.save() && categoriesSaved;
}

std::optional<TaggedRecord> db_store::read_tags(page_store::Id id) {
    const auto text = pages.read(id);
    return text ? std::optional(m_server.parse_record(*text)) : std::nullopt;
}

std::optional<TaggedRecord> db_store::tags_of(const IndexRecord& record) {
    auto tags = read_tags(record.textId);
    return tags && number_of(*tags) == record.number ? std::move(tags) : std::nullopt;
}

bool db_store::written(bool succeeded) {
    m_needsRepair = m_needsRepair || !succeeded;
    return succeeded;
}

bool db_store::insert(IndexRecord& record, const Sjis& text) {
    record.textId = pages.insert(text.View());
    if (!written(record.textId >= 0)) {
        return false;
    }
    if (!written(!failed(index.insert(record)))) {
        pages.remove(record.textId);
        return false;
    }
    count_uses(record, 1);
    if (record.number.IsParent()) {
        const auto major = static_cast<uint32_t>(record.number.major);
        parents.insert(std::ranges::lower_bound(parents, major), major);
        ++totalParents;
    } else {
        ++totalChildren;
    }
    return true;
}

bool db_store::replace(const IndexRecord& old, IndexRecord& record, const Sjis& text) {
    const bool hadText = tags_of(old).has_value();
    record.textId = pages.insert(text.View());
    if (!written(record.textId >= 0)) {
        return false;
    }
    if (!written(!failed(index.rewrite(record)))) {
        pages.remove(record.textId);
        return false;
    }
    // The entry is stored by now; a text that cannot be removed is only a double for the repair to find.
    written(!hadText || pages.remove(old.textId) == 0);
    count_uses(old, -1);
    count_uses(record, 1);
    return true;
}

bool db_store::amend(const IndexRecord& old, IndexRecord& record, const Sjis& text) {
    const auto oldText = pages.read(old.textId);
    const page_store::Id result = pages.update(old.textId, text.View());
    if (result == page_store::kDoesNotFit) {
        return replace(old, record, text);
    }
    if (!written(result >= 0)) {
        return false;
    }
    if (!written(!failed(index.rewrite(record)))) {
        pages.update(old.textId, oldText.value_or(text).View());
        return false;
    }
    count_uses(old, -1);
    count_uses(record, 1);
    return true;
}

bool db_store::erase(const IndexRecord& record) {
    if (!written(!failed(index.erase(record.number)))) {
        return false;
    }
    written(pages.remove(record.textId) == 0);
    count_uses(record, -1);
    if (record.number.IsParent()) {
        std::erase(parents, static_cast<uint32_t>(record.number.major));
    }
    uint32_t& total = record.number.IsParent() ? totalParents : totalChildren;
    total -= std::min(total, 1U);
    return true;
}

void db_store::count_uses(const IndexRecord& record, int change) {
    categories.count_use(record.category, change);
    for (const Sjis& keyword : record.keywords) {
        keywords.count_use(keyword, change);
    }
}

void db_store::count_entries(const std::vector<IndexRecord>& records) {
    parents.clear();
    for (const IndexRecord& record : records) {
        if (record.number.IsParent()) {
            parents.push_back(static_cast<uint32_t>(record.number.major));
        }
    }
    totalParents = static_cast<uint32_t>(parents.size());
    totalChildren = static_cast<uint32_t>(records.size() - parents.size());
}

void db_store::recount_lists(const std::vector<IndexRecord>& records) {
    categories.clear_counts();
    keywords.clear_counts();
    for (const IndexRecord& record : records) {
        count_uses(record, 1);
    }
    save_lists();
}

}  // namespace kuralim::server
