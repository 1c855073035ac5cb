#include "server/store/db2.h"

#include "base/files.h"
#include "server/store/db_repair.h"

namespace kuralim::server {

bool db2::load_group(int group) {
    const Profile file = directory();
    if (!Exists(file.FilePath())) {
        console_error(Format("Error: %s がありません。", file.FilePath()));
        return false;
    }
    if (!m_group.read_group(*file.Read(), group, m_server)) {
        return false;
    }
    m_sealed = m_store.take_sealed(data_folder() / "DB2");
    if (!m_sealed && !open_isam()) {
        return false;
    }
    m_loaded = true;
    m_wasUnclean = m_store.found_marker();
    if (m_wasUnclean) {
        mark_updated();  // The stamp of the last changes was lost with the process.
    }
    m_store.totalParents = get_digits(m_group.tags.Get("OYA "));
    m_store.totalChildren = get_digits(m_group.tags.Get("KO  "));
    mapCounter = Exists(map_picture()) ? 1 : 0;
    return true;
}

bool db2::add_group(int group, const TaggedRecord& request) {
    return directory().Change([&](IniText& ini) { GroupSettings::write_request(ini, group, request); }) &&
           load_group(group);
}

bool db2::rename_group(const TaggedRecord& changes) {
    GroupSettings changed = m_group;
    for (const auto& [tag, value] : changes) {
        changed.tags[tag] = value;
    }
    return save_group(std::move(changed)) && m_group.read_group(*directory().Read(), m_group.number, m_server);
}

bool db2::write_totals() {
    return !m_loaded || save_group(m_group);
}

bool db2::mark_for_deletion(bool marked) {
    GroupSettings changed = m_group;
    changed.tags["DELF"] = marked ? "1" : "0";
    return save_group(std::move(changed), [&](IniText& ini) {
        const Sjis section = DatabaseSection(m_group.number);
        if (marked) {
            ini.Set(section, "DeleteTime", fill_digits("9999/99/99 99:99:99", date_stamp(m_server.clock)));
        } else {
            ini.Remove(section, "Delete");
        }
    });
}

/// Writes `group` with the totals, and whatever `more` adds, and only then makes it this database's.
bool db2::save_group(GroupSettings group, const std::function<void(IniText&)>& more) {
    group.tags["OYA "] = Sjis::Number(total_parents());
    group.tags["KO  "] = Sjis::Number(total_children());
    const Status saved = directory().Change([&](IniText& ini) {
        group.write(ini);
        if (more) {
            more(ini);
        }
    });
    if (saved) {
        m_group = std::move(group);
    }
    return saved.Ok();
}

bool db2::open_isam() {
    m_sealed = false;
    return m_store.open_isam(data_folder() / "DB2");
}

bool db2::db_recover(Recovery how) {
    if (!m_loaded || (!m_store.is_open() && !open_isam())) {
        return false;
    }
    if (how == Recovery::Open && !m_store.needs_repair()) {
        return true;
    }
    const bool mend = how != Recovery::Report;
    const bool finished = repair_entries(m_server, m_group, m_store, mend);
    std::vector<IndexRecord> records;
    if (!failed(m_store.index.all_records(records))) {
        m_store.count_entries(records);
        m_store.recount_lists(records);
        if (write_totals() && finished && mend) {
            m_store.set_needs_repair(false);
        }
    }
    return true;
}

/// After a failed write the index may not be what it seems, and the next number could name an existing entry.
bool db2::ready_to_write() {
    if (m_store.needs_repair()) {
        close_if_open();
    }
    return ready_to_read();
}

void db2::reopen_and_save() {
    if (open_isam()) {
        write_totals();
    }
}

void db2::close_and_save() {
    // While the marker is there, a crash makes the next start count again.
    if (!write_totals()) {
        m_store.set_needs_repair(true);
    }
    close_if_open();
}

TaggedRecord db2::listing() const {
    TaggedRecord record = m_group.tags;
    record["OYA "] = Sjis::Number(total_parents());
    record["KO  "] = Sjis::Number(total_children());
    return record;
}

void db2::mark_updated() {
    m_group.tags["UPD "] = date_stamp(m_server.clock);
}

Sjis db2::relative_note_path(EntryNumber number) const {
    return Format("DB\\%s\\%s.NTD", m_group.short_name(), number.NoteName());
}

}  // namespace kuralim::server
