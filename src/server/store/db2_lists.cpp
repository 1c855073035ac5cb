// The operations of `db2` that remove and rename categories and keywords.

#include "server/store/db2.h"

namespace kuralim::server {

/// A list with the places where an entry carries its names.
struct db2::NameList {
    struct Field {
        Key key;
        Tag tag;
    };

    keyword_list& list;
    std::vector<Field> fields;
    ListResult whenInUse;
};

namespace {

const Sjis& name_in(const IndexRecord& record, Key key) {
    return key == Key::Category ? record.category
                                : record.keywords[static_cast<size_t>(key) - static_cast<size_t>(Key::Key1)];
}

}  // namespace

db2::NameList db2::category_list() {
    return {m_store.categories, {{Key::Category, "CAT1"}}, ListResult::CategoryInUse};
}

db2::NameList db2::keyword_names() {
    return {m_store.keywords, {{Key::Key1, "KEY1"}, {Key::Key2, "KEY2"}, {Key::Key3, "KEY3"}}, ListResult::NoSuchEntry};
}

ListResult db2::change_category(const Sjis& name) {
    return remove_name(category_list(), cut_name(name));
}

ListResult db2::change_keyword(const Sjis& name) {
    return remove_name(keyword_names(), cut_name(name));
}

ListResult db2::retag_category(const Sjis& oldName, const Sjis& newName, const Sjis& reading) {
    return retag(category_list(), cut_name(oldName), cut_name(newName), reading);
}

ListResult db2::retag_keyword(const Sjis& oldName, const Sjis& newName, const Sjis& reading) {
    return retag(keyword_names(), cut_name(oldName), cut_name(newName), reading);
}

void db2::recount_lists() {
    std::vector<IndexRecord> records;
    if (ready_to_read() && !failed(m_store.index.all_records(records))) {
        m_store.recount_lists(records);
    }
}

/// The entries that carry exactly this name, once for each field in which they do.
std::optional<std::vector<IndexRecord>> db2::carriers_of(const NameList& names, const Sjis& name) {
    if (!ready_to_write()) {
        return std::nullopt;
    }
    const IndexRecord pattern{.category = name, .keywords = {name, name, name}};
    std::vector<IndexRecord> carriers;
    for (const NameList::Field& field : names.fields) {
        std::vector<IndexRecord> found;
        if (failed(m_store.index.records_in(KeyRange::of(field.key, pattern, kFirstEntry, kLastEntry), found))) {
            return std::nullopt;
        }
        for (IndexRecord& record : found) {
            if (name_in(record, field.key) == name) {
                carriers.push_back(std::move(record));
            }
        }
    }
    return carriers;
}

ListResult db2::remove_name(const NameList& names, const Sjis& name) {
    const auto carriers = carriers_of(names, name);
    if (!carriers) {
        return ListResult::NotStored;
    }
    if (!names.list.contains(name)) {
        return ListResult::NoSuchEntry;
    }
    ++changeCounter;
    names.list.set_use_count(name, static_cast<int>(carriers->size()));
    return carriers->empty() ? names.list.remove(name) : names.whenInUse;
}

ListResult db2::retag(const NameList& names, const Sjis& oldName, const Sjis& newName, const Sjis& reading) {
    const auto carriers = carriers_of(names, oldName);
    if (!carriers) {
        return ListResult::NotStored;
    }
    struct Change {
        IndexRecord old;
        IndexRecord record;
        Sjis text;
    };
    // All texts are built first, so that a name too long for one entry changes nothing.
    std::map<EntryNumber, Change> changes;
    for (const IndexRecord& old : *carriers) {
        auto tags = m_store.tags_of(old);
        for (const NameList::Field& field : names.fields) {
            if (tags && name_in(old, field.key) == oldName) {
                tags->Set(field.tag, newName);
            }
        }
        const auto text = tags && has_room_to_grow(*tags, old.number) ? m_store.build_text(*tags) : std::nullopt;
        if (!text) {
            return ListResult::NotStored;
        }
        IndexRecord record = old;
        record.take_from(*tags);
        changes.try_emplace(old.number, Change{old, record, *text});
    }

    const ListResult renamed = names.list.replace(oldName, newName, reading);
    if (renamed != ListResult::Done || oldName == newName || changes.empty()) {
        return renamed;
    }
    ++changeCounter;
    for (auto& [number, change] : changes) {
        if (!m_store.amend(change.old, change.record, change.text)) {
            return ListResult::NotStored;
        }
    }
    names.list.set_use_count(newName, static_cast<int>(carriers->size()));
    names.list.save();
    return ListResult::Done;
}

}  // namespace kuralim::server
