#include "server/store/db_registry.h"

#include <unistd.h>

#include <algorithm>

#include "base/files.h"

namespace kuralim::server {
namespace {

Sjis short_name_of(int group) {
    return Format("D%04d", group);
}

/// The pupils of the grade whose full-width digit begins `grade`; otherwise everybody.
Sjis members_of(const Sjis& grade) {
    const Sjis digits = "１２３４５６７８９";
    for (size_t digit = 1; digit <= digits.size() / 2; ++digit) {
        if (grade.StartsWith(digits.Mid(2 * (digit - 1), 2))) {
            return Format("B%d0000-B%d9999", digit, digit);
        }
    }
    return "U000000-U999999";
}

}  // namespace

std::optional<Fatal> db_registry::db_groups_load() {
    blkfile_init();
    db_free_caches();
    if (const Path folder = directory().FilePath().Parent(); !IsFolder(folder)) {
        return Fatal{Format("ディレクトリィ（%s)がありません。\nKuralimを終了いたします。", folder),
                     access_problem(folder, R_OK | W_OK)};
    }
    m_groupCount = std::clamp(directory().GetInt("System", "GroupCount"), 0, kMaxDatabaseGroups);
    for (int group = 1; group <= m_groupCount; ++group) {
        if (auto database = std::make_unique<db2>(m_server); database->load_group(group)) {
            enter(std::move(database));
        }
    }
    m_released = false;
    return std::nullopt;
}

db2* db_registry::enter(std::unique_ptr<db2> database) {
    if (!database->loaded_sealed()) {
        database->db_recover();
        database->close_if_open();
    }
    const int group = database->group().number;
    return (m_databases[group] = std::move(database)).get();
}

db2* db_registry::find(int group) const {
    const auto found = m_databases.find(group);
    return found != m_databases.end() ? found->second.get() : nullptr;
}

db2* db_registry::create(const TaggedRecord& request, uint32_t ownerId) {
    const Profile file = directory();
    if (m_released || !IsFolder(file.FilePath().Parent()) || !GroupSettings::is_usable_name(request.Get("NAME"))) {
        return nullptr;
    }
    int group = m_groupCount + 1;
    while (group <= kMaxDatabaseGroups && !is_unused(*file.Read(), group)) {
        ++group;
    }
    if (group > kMaxDatabaseGroups ||
        !file.Change([&](IniText& ini) { write_new_group(ini, group, request, ownerId); })) {
        return nullptr;
    }
    m_groupCount = group;
    auto database = std::make_unique<db2>(m_server);
    if (!MakeFolders(DatabaseFolder(m_server.config.networkPath, short_name_of(group))) ||
        !MakeFolder(DatabaseFolder(m_server.config.kuralimPath, short_name_of(group))) ||
        !database->add_group(group, request)) {
        return nullptr;
    }
    return enter(std::move(database));
}

bool db_registry::is_unused(const IniText& directory, int group) const {
    return !Exists(DatabaseFolder(m_server.config.networkPath, short_name_of(group))) &&
           !Exists(DatabaseFolder(m_server.config.kuralimPath, short_name_of(group))) &&
           directory.Get(DatabaseSection(group), "ShortName").empty();
}

void db_registry::write_new_group(IniText& directory, int group, const TaggedRecord& request, uint32_t ownerId) const {
    const Sjis section = DatabaseSection(group);
    const auto system = m_server.config.file.Read();
    directory.SetInt("System", "GroupCount", group);
    for (const Sjis& key : {Sjis("SchoolName"), Sjis("SchoolTel"), Sjis("Prefecture")}) {
        directory.Set(section, key, system->Get("System", key));
    }
    directory.Set(section, "Owner", Format("U%06lu", ownerId));
    directory.Set(section, "Count", "1");
    directory.Set(section, "Member1", members_of(request.Get("GAKN")));
    directory.SetInt(section, "CreateDate", day_of_time(m_server.clock.Now()));
    directory.Set(section, "ShortName", short_name_of(group));
}

bool db_registry::remove(int group) {
    m_databases.erase(group);
    return directory().RemoveSection(DatabaseSection(group)).Ok();
}

}  // namespace kuralim::server
