// The operations of `db2` that read, store, mark and purge entries.

#include <algorithm>

#include "base/files.h"
#include "server/store/db2.h"

namespace kuralim::server {
namespace {

/// Every stored entry carries these, if only empty.
constexpr Tag kStandardTags[] = {"MAJR", "MINR", "MINX", "FRMI", "DELF", "DATE", "CAT1", "FILE"};

void put_child_counters(TaggedRecord& tags, const IndexRecord& record) {
    if (record.number.IsParent()) {
        tags["MINX"] = Sjis::Number(record.highestChild);
        tags["MINC"] = Sjis::Number(record.childCount);
    }
}

uint16_t child_counter(int value) {
    return static_cast<uint16_t>(std::clamp(value, 0, kMaxMinor));
}

}  // namespace

EntryResult db2::find_record(EntryNumber number, TaggedRecord& tags) {
    IndexRecord record;
    const Code code = ready_to_read() ? m_store.index.find(number, record) : Code::SetNotOpen;
    if (code == Code::NoRecord) {
        return EntryResult::Missing;
    }
    auto stored = failed(code) ? std::nullopt : m_store.tags_of(record);
    if (!stored) {
        return EntryResult::Unreadable;
    }
    tags = std::move(*stored);
    put_child_counters(tags, record);
    return EntryResult::Done;
}

StoreResult db2::add_record(TaggedRecord& tags, int major, int minor, FileReplacement* note) {
    if (!ready_to_write()) {
        return StoreResult::Refused;
    }
    const isam::Hold hold = m_store.index.hold();
    EntryNumber number{major, minor};
    IndexRecord known;
    if (major < 1) {
        if (const Code code = m_store.index.last(known); failed(code) && code != Code::NoRecord) {
            return StoreResult::Refused;
        }
        number = {known.number.major + 1, 0};
    } else if (minor < 0) {
        if (const Code code = m_store.index.find(number.Parent(), known); failed(code)) {
            return code == Code::NoRecord ? StoreResult::NoParent : StoreResult::Refused;
        }
        number.minor = known.highestChild + 1;
    }
    set_number(tags, number);
    return DBRec(tags, note);
}

StoreResult db2::set_parent_attr(TaggedRecord& tags, FileReplacement* note) {
    if (!tags.HasTag("MAJR")) {
        return StoreResult::Stored;
    }
    return ready_to_write() ? DBRec(tags, note) : StoreResult::Refused;
}

StoreResult db2::DBRec(TaggedRecord& tags, FileReplacement* note) {
    for (const Tag tag : kStandardTags) {
        tags.Set(tag, tags.Get(tag));
    }
    IndexRecord record{.number = number_of(tags)};
    if (!is_valid_entry(record.number) || !has_room_to_grow(tags, record.number) || (note && !note->State())) {
        return StoreResult::Refused;
    }
    // Printing and publishing find the note by this tag.
    tags.Set("FILE", record.number.NoteName());
    ++changeCounter;
    switch (m_store.index.find(record.number, record)) {
    case Code::Ok: return rewrite_entry(tags, record, note);
    case Code::NoRecord: return insert_entry(tags, record, note);
    default: return StoreResult::Refused;
    }
}

StoreResult db2::insert_entry(TaggedRecord& tags, IndexRecord record, FileReplacement* note) {
    const EntryNumber number = record.number;
    IndexRecord parent;
    if (const Code code = number.IsParent() ? Code::Ok : m_store.index.find(number.Parent(), parent); failed(code)) {
        return code == Code::NoRecord ? StoreResult::NoParent : StoreResult::Refused;
    }
    record.take_from(tags);
    record.highestChild = child_counter(tags.Number("MINX"));
    record.childCount = child_counter(tags.Number("MINC"));

    // The note comes first: it is what the repair believes, so an entry without it would not last.
    const auto text = m_store.build_text(tags);
    if (!text || (note && !note->CommitAs(note_path(number)))) {
        return StoreResult::Refused;
    }
    const bool inserted = m_store.insert(record, *text);
    m_server.debug(Trace::DatabaseRecord, LogLevel::Dump, "DBRec Rec=%08x TAG=%s", record.textId, *text);
    if (inserted && (number.IsParent() || count_child(parent, 1, number.minor))) {
        return StoreResult::Stored;
    }
    if (note) {
        RemoveFile(note_path(number)).Ignore();
    }
    if (inserted) {
        m_store.erase(record);
    }
    return StoreResult::Refused;
}

StoreResult db2::rewrite_entry(TaggedRecord& tags, const IndexRecord& old, FileReplacement* note) {
    IndexRecord record = old;
    record.take_from(tags);
    put_child_counters(tags, record);
    const auto oldText = m_store.pages.read(old.textId);
    const auto text = m_store.build_text(tags);
    if (!text || !m_store.replace(old, record, *text)) {
        return StoreResult::Refused;
    }
    m_server.debug(Trace::DatabaseRecord, LogLevel::Dump, "DBRec Rec=%08x TAG=%s", record.textId, *text);

    // Here the note comes last, because the old one could not be had back.
    if (!note || note->CommitAs(note_path(old.number))) {
        return StoreResult::Stored;
    }
    if (IndexRecord restored = old; oldText) {
        m_store.replace(record, restored, *oldText);
    }
    return StoreResult::Refused;
}

/// Tells a parent that its child `minor` has come (+1) or gone (-1).
bool db2::count_child(const IndexRecord& parent, int change, int minor) {
    IndexRecord counted = parent;
    counted.childCount = child_counter(parent.childCount + change);
    counted.highestChild = std::max(parent.highestChild, child_counter(minor));

    auto tags = m_store.tags_of(parent);
    if (tags) {
        tags->Set("MINC", Sjis::Number(counted.childCount));
    }
    const auto text = tags ? m_store.build_text(*tags) : std::nullopt;
    if (!text) {
        return !failed(m_store.index.rewrite(counted));
    }
    const bool stored = m_store.amend(parent, counted, *text);
    const char* trace = counted.textId == parent.textId ? "DBRec:OYA1 Rec=%08x TAG=%s" : "DBRec:OYA2 Rec=%08x TAG=%s";
    m_server.debug(Trace::DatabaseRecord, LogLevel::Dump, trace, counted.textId, *text);
    return stored;
}

EntryResult db2::delete_record(EntryNumber number, bool deleted) {
    IndexRecord old;
    if (const Code code = ready_to_write() ? m_store.index.find(number, old) : Code::SetNotOpen; failed(code)) {
        return code == Code::NoRecord ? EntryResult::Missing : EntryResult::Unreadable;
    }
    auto tags = m_store.tags_of(old);
    if (!tags) {
        return EntryResult::Unreadable;
    }
    tags->Set("DELF", deleted ? "1" : "0");
    tags->Set("DELT", date_stamp(m_server.clock));
    IndexRecord record = old;
    record.deleted = deleted;
    const auto text = m_store.build_text(*tags);
    if (!text || !m_store.amend(old, record, *text)) {
        return EntryResult::NotStored;
    }
    ++changeCounter;
    return EntryResult::Done;
}

void db2::purge_deleted() {
    const int holdDates = m_server.config.file.GetInt("DB", "HoldDates", -1);
    std::vector<IndexRecord> records;
    // Notes that are out of reach would stay, and a repair would bring their entries back.
    if (holdDates <= 0 || !IsFolder(note_folder()) || !ready_to_write() || failed(m_store.index.all_records(records))) {
        return;
    }
    const Day cutOff = days_ago(m_server.clock, holdDates);
    const auto isDue = [&](const IndexRecord& record) {
        const auto tags = record.deleted ? m_store.tags_of(record) : std::nullopt;
        return tags && day_of_stamp(tags->Get("DELT")).value_or(0) <= cutOff;
    };

    for (auto first = records.begin(); first != records.end();) {
        const int major = first->number.major;
        const auto end = std::find_if(first, records.end(), [&](const auto& r) { return r.number.major != major; });
        // A parent goes after its children, so that an interrupted purge leaves no orphans.
        const bool parentIsDue = first->number.IsParent() && isDue(*first);
        bool allGone = true;
        for (auto child = first; child != end; ++child) {
            if (!child->number.IsParent() && (parentIsDue || isDue(*child))) {
                allGone = purge_entry(*child, !parentIsDue) && allGone;
            }
        }
        if (parentIsDue && allGone) {
            purge_entry(*first, false);
        }
        first = end;
    }
}

bool db2::purge_entry(const IndexRecord& record, bool parentStays) {
    if (!m_store.tags_of(record)) {
        return false;
    }
    // The note goes first: from a note alone the repair would make a live entry again.
    const Status removed = RemoveFile(note_path(record.number));
    if ((!removed && !removed.IsNotFound()) || !m_store.erase(record)) {
        return false;
    }
    if (IndexRecord parent; parentStays && !failed(m_store.index.find(record.number.Parent(), parent))) {
        count_child(parent, -1, record.number.minor);
    }
    return true;
}

}  // namespace kuralim::server
