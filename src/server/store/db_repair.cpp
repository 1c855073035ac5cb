#include "server/store/db_repair.h"

#include <map>
#include <set>

#include "base/beneath.h"
#include "base/files.h"
#include "formats/note/header.h"

namespace kuralim::server {
namespace {

struct Finding {
    int code;
    const char* message;  ///< Takes the entry's two numbers, or fewer.
};

// Among the texts
constexpr Finding kNotARecord{110101, "db2のレコードは壊れていたので削除しました"};
constexpr Finding kNoTitle{101002, "db2のレコードは壊れていたので削除しました(%d)"};
constexpr Finding kDouble{201003, "db2のレコードは２重登録でしたので古い方を削除しました(%d,%d)"};
constexpr Finding kEmptyText{101004, "db2のレコードは壊れていたので削除しました"};

// Among the index records
constexpr Finding kLostTextFound{211005, "ISAMとdb2の対応が違っていたので修正しました"};
constexpr Finding kLostTextNoNote{100106, "NOTEがないので削除しました(%d.%d)"};
constexpr Finding kLostTextRebuilt{301007, "db2のレコードがないのでNOTEから修復しました(%d.%d)"};
constexpr Finding kTextWithoutNumber{101008, "親情報がないので削除しました(%d.%d)"};
constexpr Finding kWrongTextFound{201009, "db2のレコードが違っていたので修正しました(%d.%d)"};
constexpr Finding kWrongTextNoNote{101110, "NOTEがないので削除しました(%d.%d)"};
constexpr Finding kWrongTextRebuilt{501011, "db2のレコードがないのでNOTEから修復しました(%d.%d)"};
constexpr Finding kNoParentNote{100112, "親情報のNOTEがないので削除しました(%d.%d)"};
constexpr Finding kNoChildNote{100113, "NOTEがないので削除しました(%d.%d)"};
constexpr Finding kMarkSet{410014, "db2レコードに削除マークがあったのでISAMを変更しました(%d.%d)"};
constexpr Finding kMarkCleared{401015, "db2レコードに削除マークがなかったのでISAMを変更しました(%d.%d)"};
constexpr Finding kChildCount{410016, "子情報の合計数が違っていたので変更しました(%d.%d)"};
constexpr Finding kHighestChild{410017, "子情報の最大値が違っていたので変更しました(%d.%d)"};

// Among what no index record has claimed
constexpr Finding kStrayTextNoParent{100118, "NOTEの親情報がないので削除しました(%d.%d)"};
constexpr Finding kStrayTextIndexed{410019, "ISAMレコードがないので追加しました(%d.%d)"};
constexpr Finding kStrayTextNoNote{100120, "NOTEがないので削除しました(%d.%d)"};
constexpr Finding kStrayNoteEntered{511021, "ISAMとdb2のレコードがないのでNOTEから修復しました(%d.%d)"};

/// What to report when an index record does not lead to its own text.
struct RelinkFindings {
    Finding found;
    Finding noNote;
    Finding rebuilt;
};

/// The fields of a note's header that an entry's tags are rebuilt from.
struct HeaderField {
    Tag tag;
    size_t offset;
    size_t width;
};

constexpr HeaderField kHeaderFields[] = {{"SCLN", 16, 47},  {"SCLT", 64, 16}, {"FRMN", 80, 47},
                                         {"FRMI", 128, 16}, {"FRMB", 145, 5}, {"TITL", 176, 62}};

class Repair {
public:
    Repair(Server& server, const GroupSettings& group, db_store& store, bool mend)
        : m_server(server),
          m_group(group),
          m_store(store),
          m_mend(mend),
          m_noteFolder(DatabaseFolder(server.config.networkPath, group.short_name())) {}

    bool run();

private:
    struct Family {
        uint16_t childCount = 0;
        uint16_t highestChild = 0;
    };
    struct Text {
        page_store::Id id;
        Sjis date;
    };

    bool list_notes();
    void check_text(page_store::Id id, const std::set<page_store::Id>& indexed);
    void check_index_record(const IndexRecord& stored);
    std::optional<TaggedRecord> relink(IndexRecord& record, const RelinkFindings& findings);
    void correct(IndexRecord& record, const TaggedRecord& tags);
    void adopt_text(EntryNumber number, page_store::Id id);
    void adopt_note(EntryNumber number);
    std::optional<TaggedRecord> load_record(IndexRecord& record);

    void report(const Finding& finding, EntryNumber number = {});
    void remove_text(page_store::Id id);
    void remove_index_record(EntryNumber number);
    void add_index_record(IndexRecord record, const TaggedRecord& tags);
    bool may_write() const { return m_mend && !m_writeFailed; }

    Server& m_server;
    const GroupSettings& m_group;
    db_store& m_store;
    const bool m_mend;
    const Path m_noteFolder;
    bool m_writeFailed = false;

    /// By the number of each parent that has a note.
    std::map<int, Family> m_families;
    // What no index record has claimed yet.
    std::set<EntryNumber> m_notes;
    std::map<EntryNumber, Text> m_texts;
};

bool Repair::run() {
    std::vector<IndexRecord> records;
    const std::vector<page_store::Id> ids = m_store.pages.ids();
    if (!list_notes() || failed(m_store.index.all_records(records))) {
        return false;
    }
    // A share that is not mounted looks like an empty folder.
    if (m_notes.empty()) {
        return records.empty() && ids.empty();
    }

    std::set<page_store::Id> indexed;
    for (const IndexRecord& record : records) {
        indexed.insert(record.textId);
    }
    for (const page_store::Id id : ids) {
        check_text(id, indexed);
    }
    for (const IndexRecord& record : records) {
        check_index_record(record);
    }
    for (const auto& [number, text] : m_texts) {
        adopt_text(number, text.id);
    }
    for (const EntryNumber number : m_notes) {
        adopt_note(number);
    }
    return !m_writeFailed;
}

bool Repair::list_notes() {
    const auto files = ListFolder(m_noteFolder, "C*.NTD");
    if (!files) {
        return false;
    }
    for (const FileInfo& file : *files) {
        const auto number = EntryNumber::FromNoteName(file.path.Stem());
        if (number && is_valid_entry(*number) && !file.isFolder) {
            m_notes.insert(*number);
        }
    }
    for (const EntryNumber number : m_notes) {
        if (number.IsParent()) {
            m_families[number.major] = {};
        } else if (const auto family = m_families.find(number.major); family != m_families.end()) {
            ++family->second.childCount;
            family->second.highestChild = static_cast<uint16_t>(number.minor);
        }
    }
    return true;
}

void Repair::check_text(page_store::Id id, const std::set<page_store::Id>& indexed) {
    const auto text = m_store.pages.read(id);
    if (!text) {
        return;
    }
    const TaggedRecord tags = m_server.parse_record(*text);
    if (!tags.HasTag("TITL")) {
        report(text->empty() ? kEmptyText : text->StartsWith("HEAD") ? kNoTitle : kNotARecord, {id, 0});
        remove_text(id);
        return;
    }
    Text loser{id, tags.Get("DATE")};
    const auto [known, isFirst] = m_texts.try_emplace(number_of(tags), loser);
    if (isFirst) {
        return;
    }
    // A rewrite keeps the date, so after a crash in the middle of one the index decides.
    report(kDouble, known->first);
    if (loser.date > known->second.date || (loser.date == known->second.date && indexed.contains(id))) {
        std::swap(loser, known->second);
    }
    remove_text(loser.id);
}

void Repair::check_index_record(const IndexRecord& stored) {
    const EntryNumber number = stored.number;
    IndexRecord record = stored;
    auto tags = m_store.read_tags(record.textId);
    if (!tags) {
        tags = relink(record, {kLostTextFound, kLostTextNoNote, kLostTextRebuilt});
    } else if (number_of(*tags).major == 0) {
        report(kTextWithoutNumber, number);
        remove_index_record(number);
        remove_text(record.textId);
        m_texts.erase(number_of(*tags));
        return;
    } else if (number_of(*tags) != number) {
        tags = relink(record, {kWrongTextFound, kWrongTextNoNote, kWrongTextRebuilt});
    }
    m_texts.erase(number);
    const bool hasNote = m_notes.erase(number) != 0;
    if (!tags) {
        return;
    }
    if (const bool hasParentNote = m_families.contains(number.major); !hasParentNote || !hasNote) {
        report(hasParentNote ? kNoChildNote : kNoParentNote, number);
        remove_index_record(number);
        remove_text(record.textId);
        return;
    }
    correct(record, *tags);
    if (record != stored && may_write()) {
        m_writeFailed = failed(m_store.index.rewrite(record));
    }
}

/// Finds or makes the text of an index record. Nothing when the record had to go, or its note cannot be read.
std::optional<TaggedRecord> Repair::relink(IndexRecord& record, const RelinkFindings& findings) {
    if (const auto text = m_texts.find(record.number); text != m_texts.end()) {
        report(findings.found, record.number);
        record.textId = text->second.id;
        return m_store.read_tags(record.textId);
    }
    if (!m_notes.contains(record.number)) {
        report(findings.noNote, record.number);
        remove_index_record(record.number);
        return std::nullopt;
    }
    auto tags = load_record(record);
    if (tags) {
        report(findings.rebuilt, record.number);
    }
    return tags;
}

void Repair::correct(IndexRecord& record, const TaggedRecord& tags) {
    const bool wasDeleted = record.deleted;
    // Texts are written first, so where the two halves differ the text is the newer.
    record.take_from(tags);
    if (record.deleted != wasDeleted) {
        report(record.deleted ? kMarkSet : kMarkCleared, record.number);
    }
    if (!record.number.IsParent()) {
        return;
    }
    const Family& family = m_families.at(record.number.major);
    if (record.childCount != family.childCount) {
        report(kChildCount, record.number);
        record.childCount = family.childCount;
    }
    if (record.highestChild < family.highestChild) {
        report(kHighestChild, record.number);
        record.highestChild = family.highestChild;
    }
}

void Repair::adopt_text(EntryNumber number, page_store::Id id) {
    const auto tags = m_store.read_tags(id);
    if (!tags) {
        return;
    }
    const bool hasNote = m_notes.erase(number) != 0;
    if (const bool hasParentNote = m_families.contains(number.major); !hasParentNote || !hasNote) {
        report(hasParentNote ? kStrayTextNoNote : kStrayTextNoParent, number);
        remove_text(id);
        return;
    }
    report(kStrayTextIndexed, number);
    add_index_record({.number = number, .textId = id}, *tags);
}

void Repair::adopt_note(EntryNumber number) {
    IndexRecord record{.number = number};
    if (!may_write() || !m_families.contains(number.major)) {
        return;
    }
    if (const auto tags = load_record(record)) {
        report(kStrayNoteEntered, number);
        add_index_record(record, *tags);
    }
}

/// Builds an entry's tags from its note and from what its index record knows, stores them and sets the record's id.
std::optional<TaggedRecord> Repair::load_record(IndexRecord& record) {
    const Path path = m_noteFolder / Path(record.number.NoteName() + ".NTD");
    const auto file = Inspect(path);
    const Bytes header = ReadFileBeneath(m_server.config.networkPath, path, NoteHeader::kSize).ValueOr({});
    if (!file || header.size() < NoteHeader::kSize) {
        return std::nullopt;
    }
    TaggedRecord tags{{"DATE", LocalTime::FromTime(file->modified).Text("%Y%m%d%H%M%S")},
                      {"MINX", "0"},
                      {"SCLP", m_group.tags.Get("SCLP")},
                      {"SCLC", m_group.tags.Get("SCLC")},
                      {"DELF", ""},
                      {"CAT1", record.category.empty() ? "その他" : record.category}};
    // A mark that only the index still knows must not bring the entry back, nor let it be purged before its time.
    if (record.deleted) {
        tags["DELF"] = "1";
        tags["DELT"] = date_stamp(m_server.clock);
    }
    for (const HeaderField& field : kHeaderFields) {
        tags[field.tag] = Sjis::FromField(Slice(header, field.offset, field.width));
    }
    set_number(tags, record.number);
    size_t keywords = 0;
    for (const Sjis& keyword : record.keywords) {
        if (!keyword.empty()) {
            tags[kKeywordTags[keywords++]] = keyword;
        }
    }
    if (!m_mend) {
        return tags;
    }
    if (record.category.empty() && !m_store.categories.contains("その他")) {
        // If the reading is taken, the recount enters the name under another.
        static_cast<void>(m_store.categories.add("その他", "そのた"));
    }
    const auto text = m_store.build_text(tags);
    if (!text || !may_write()) {
        return std::nullopt;
    }
    record.textId = m_store.pages.insert(text->View());
    m_writeFailed = record.textId < 0;
    return m_writeFailed ? std::nullopt : std::optional(tags);
}

void Repair::report(const Finding& finding, EntryNumber number) {
    m_server.debug(Trace::Repair, LogLevel::Error, "db_recover::%06d:%s(%s):%s", finding.code, m_group.name(),
                   m_group.short_name(), Format(Sjis::FromUtf8(finding.message), number.major, number.minor));
}

void Repair::remove_text(page_store::Id id) {
    if (may_write()) {
        m_writeFailed = m_store.pages.remove(id) == page_store::kNoSpace;
    }
}

void Repair::remove_index_record(EntryNumber number) {
    if (may_write()) {
        m_writeFailed = failed(m_store.index.erase(number));
    }
}

void Repair::add_index_record(IndexRecord record, const TaggedRecord& tags) {
    record.take_from(tags);
    if (record.number.IsParent()) {
        const Family& family = m_families.at(record.number.major);
        record.childCount = family.childCount;
        record.highestChild = family.highestChild;
    }
    if (may_write()) {
        m_writeFailed = failed(m_store.index.insert(record));
    }
}

}  // namespace

bool repair_entries(Server& server, const GroupSettings& group, db_store& store, bool mend) {
    return Repair(server, group, store, mend).run();
}

}  // namespace kuralim::server
