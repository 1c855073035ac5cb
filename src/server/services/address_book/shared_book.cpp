#include "server/services/address_book/shared_book.h"

#include <algorithm>
#include <new>
#include <utility>

#include "formats/prefectures.h"
#include "server/services/address_book/member_keys.h"

namespace kuralim::server {
namespace {

constexpr char kOtherPlace[] = "その他";
constexpr char kAbroad[] = "外国";
constexpr int kKeywordCount = 3;

constexpr MemberKey kKeys[] = {
    {"PRIO", "Priority", "0"},    {"MAIL", "Email", ""},      {"PREF", "Prefecture", kOtherPlace},
    {"CITY", "City", ""},         {"NAME", "SchoolName", ""}, {"KANA", "SchoolNameKana", ""},
    {"ATTR", "School", "0"},      {"TELL", "SchoolTel", ""},  {"ENV ", "Environment", "5"},
    {"OWNI", "OwnerID", ""},      {"JH1N", "Joho1", ""},      {"JH2N", "Joho2", ""},
    {"JH3N", "Joho3", ""},        {"JH1K", "Joho1Kana", ""},  {"JH2K", "Joho2Kana", ""},
    {"JH3K", "Joho3Kana", ""},    {"DATE", "Date", ""},       {"CTRY", "Country", ""},
    {"MEMO", "Memo", ""},         {"VERS", "Version", ""},    {"CM1N", "Comment1", ""},
    {"CM1A", "Comment1Name", ""},
};

std::int64_t next_number(const IniText& book) {
    return std::max<std::int64_t>(book.GetInt("System", "Count"), 0) + 1;
}

/// Also finds a member whose section was written without raising Count.
std::vector<Sjis> counted_sections(const IniText& book) {
    return member_sections(book, next_number(book));
}

Sjis add_section(IniText& book) {
    const std::int64_t number = next_number(book);
    book.SetInt("System", "Count", number);
    return member_section(number);
}

/// Some schools send their telephone number with a stray letter.
Sjis without_stray_letter(const Sjis& tel) {
    return tel.EndsWith("l") ? tel.Mid(0, tel.size() - 1) : tel;
}

void normalise(IniText& book, const Sjis& section) {
    constexpr std::size_t kIdDigits = 6;
    if (book.Get(section, "SchoolName").empty()) {
        book.RemoveSection(section);
        return;
    }
    if (const Sjis owner = book.Get(section, "OwnerID"); !owner.empty() && owner.size() < kIdDigits) {
        book.Set(section, "OwnerID", Format("%06lu", get_digits(owner)));
    }
    if (const Sjis tel = book.Get(section, "SchoolTel"); tel != without_stray_letter(tel)) {
        book.Set(section, "SchoolTel", without_stray_letter(tel));
    }
}

void put_keys(IniText& book, const Sjis& section, const TaggedRecord& record) {
    for (const MemberKey& row : kKeys) {
        if (const Sjis& value = record.Get(row.tag); !value.empty()) {
            book.Set(section, row.name(), value);
        } else if (record.HasTag(row.tag)) {
            book.Remove(section, row.name());
        }
    }
    normalise(book, section);
}

}  // namespace

Sjis prefecture_area(const Sjis& prefecture) {
    const std::pair<int, const char*> kAreaUpToCode[] = {
        {1, "北海道"},    {7, "東北地方"},        {14, "関東地方"},      {24, "中部地方"},
        {30, "近畿地方"}, {39, "中国・四国地方"}, {47, "九州・沖縄地方"}};
    const int code = PrefectureCode(prefecture);
    for (const auto& [lastCode, area] : kAreaUpToCode) {
        if (code <= lastCode) {
            return Sjis::FromUtf8(area);
        }
    }
    return prefecture == kOtherPlace ? prefecture : kAbroad;
}

Profile SharedBook::file() const {
    return Profile(m_server.config.programFolder / "MINNAADR.INI");
}

std::optional<Sjis> SharedBook::own_section(const IniText& book) const {
    for (const Sjis& section : counted_sections(book)) {
        if (const Sjis tel = book.Get(section, "SchoolTel"); !tel.empty() && m_server.config.school.has_tel(tel)) {
            return section;
        }
    }
    return std::nullopt;
}

void SharedBook::minna_startup() {
    const std::lock_guard guard(minna_lock);
    // One change for both, so that a start opens and locks the book once.
    const auto update = minna_update_school();
    file()
        .Change([&](IniText& book) {
            update(book);
            normalise_all(book);
        })
        .Ignore();
    load_members();
    remove_doubles();
}

std::function<void(IniText&)> SharedBook::minna_update_school() {
    const Profile& settings = m_server.config.file;
    const SchoolIdentity& school = m_server.config.school;
    if (settings.Get("System", "Country").empty() && school.prefecture != kAbroad) {
        settings.Set("System", "Country", "日本").Ignore();
    }
    // A member without a name would be deleted again at once.
    if (school.name.empty()) {
        return [](IniText&) {};
    }
    return [this, &settings, &school](IniText& book) {
        std::optional<Sjis> section = own_section(book);
        if (!section) {
            section = add_section(book);
            book.SetSection(*section,
                            {{"SchoolTel", school.tel_text()}, {"Version", kServerVersion}, {"OwnerID", "809999"}});
        }
        book.Set(*section, "Country", settings.Get("System", "Country"));
        book.Set(*section, "Prefecture", school.prefecture);
        book.Set(*section, "City", school.city);
        book.Set(*section, "SchoolName", school.name);
        if (const Sjis reading = settings.Get("System", "SchoolNameKana"); !reading.empty()) {
            book.Set(*section, "SchoolNameKana", reading);
        }
        book.SetInt(*section, "School", school.kind);
        book.Set(*section, "Environment", "1");
        book.Set(*section, "Email", m_server.config.own_address());
    };
}

void SharedBook::normalise_all(IniText& book) {
    for (const Sjis& section : member_sections(book, INT32_MAX)) {
        normalise(book, section);
    }
}

void SharedBook::minna_load_select() {
    const std::lock_guard guard(minna_lock);
    file().Change(normalise_all).Ignore();
    load_members();
}

void SharedBook::load_members() {
    // Whole or not at all: the members held decide who may change an entry, and a lack of memory midway must not leave
    // only some of them.
    std::map<Sjis, TaggedRecord> before = std::exchange(minna_members, {});
    try {
        const auto book = file().Read();
        for (const Sjis& section : member_sections(*book, INT32_MAX)) {
            minna_load_member(*book, section);
        }
    } catch (const std::bad_alloc&) {
        minna_members = std::move(before);
        throw;
    }
}

void SharedBook::minna_load_member(const IniText& book, const Sjis& section) {
    TaggedRecord record = read_member(book, section, kKeys);
    const bool isOtherSchool = record.HasTag("TELL") && !m_server.config.school.has_tel(record.Get("TELL"));
    if (!record.HasTag("NAME") || (isOtherSchool && participation() < 1)) {
        minna_members.erase(section);
        return;
    }
    record["AREA"] = prefecture_area(record.Get("PREF"));
    minna_members[section] = std::move(record);
}

/// Of two members with one address, one entered by hand (it has no telephone number) goes, and the own school stays.
void SharedBook::remove_doubles() {
    const SchoolIdentity& school = m_server.config.school;
    std::map<Sjis, std::vector<TaggedRecord>> byAddress;
    for (const auto& [section, member] : minna_members) {
        if (member.HasTag("MAIL")) {
            byAddress[member.Get("MAIL").Upper()].push_back(member);
        }
    }
    const auto loserOf = [&](const TaggedRecord& first, const TaggedRecord& second) -> const TaggedRecord* {
        if (!first.HasTag("TELL") || !second.HasTag("TELL")) {
            return second.HasTag("TELL") ? &first : &second;
        }
        return school.has_tel(first.Get("TELL")) ? &second : school.has_tel(second.Get("TELL")) ? &first : nullptr;
    };
    for (const auto& [address, doubles] : byAddress) {
        for (auto first = doubles.begin(); first != doubles.end(); ++first) {
            const auto second =
                std::find_if(first + 1, doubles.end(), [&](const TaggedRecord& each) { return loserOf(*first, each); });
            if (second != doubles.end()) {
                minna_remove({}, loserOf(*first, *second)->Get("SECT")).Ignore();
            }
        }
    }
}

std::vector<TaggedRecord> SharedBook::members() const {
    const std::lock_guard guard(minna_lock);
    std::vector<TaggedRecord> records;
    for (const auto& [section, member] : minna_members) {
        records.push_back(member);
    }
    return records;
}

std::vector<TaggedRecord> SharedBook::keywords() const {
    std::map<Sjis, TaggedRecord> minna_keywords;
    for (const TaggedRecord& member : members()) {
        for (int n = 1; n <= kKeywordCount; ++n) {
            if (const Sjis& name = member.Get(Format("JH%dN", n)); !name.empty()) {
                const TaggedRecord fresh = {{"NAME", name}, {"KANA", member.Get(Format("JH%dK", n))}};
                TaggedRecord& keyword = minna_keywords.emplace(name, fresh).first->second;
                keyword["CNT "] = Sjis::Number(keyword.Number("CNT ") + 1);
            }
        }
    }
    std::vector<TaggedRecord> records;
    records.reserve(minna_keywords.size());
    for (const auto& [name, keyword] : minna_keywords) {
        records.push_back(keyword);
    }
    return records;
}

/// Without a section, the record becomes a new member.
Status SharedBook::minna_write_member(std::optional<Sjis> section, TaggedRecord record, Dating dating) {
    if (dating == Dating::Now) {
        record["DATE"] = date_stamp(m_server.clock);
    }
    const Status written = file().Change([&](IniText& book) {
        if (!section) {
            section = add_section(book);
        }
        put_keys(book, *section, record);
    });
    if (written) {
        minna_load_member(*file().Read(), *section);
        if (dating == Dating::Now && !record.HasTag("RECV") && participation() > 0) {
            announce_manual_change(*section);
        }
    }
    return written;
}

void SharedBook::announce_manual_change(const Sjis& section) {
    const auto member = minna_members.find(section);
    if (member == minna_members.end() || !member->second.HasTag("TELL") ||
        !m_server.config.school.has_tel(member->second.Get("TELL"))) {
        return;
    }
    TaggedRecord record = member->second;
    if (const Sjis address = m_server.config.own_address(); record.Get("MAIL") != address) {
        record["MAIL"] = address;
        minna_write_member(section, {{"MAIL", address}}, Dating::Unchanged).Ignore();
    }
    minna_send_record(record, 1);
    m_server.event(EventKind::Mail, "\"MINNA\",\"Send\",\"%s\",\"手動\"", record.Get("NAME"));
}

bool SharedBook::may_change(const BookEditor& editor, const Sjis& section) const {
    const auto member = minna_members.find(section);
    return editor.mayOverride ||
           (member != minna_members.end() && get_digits(member->second.Get("OWNI")) == editor.userId);
}

Status SharedBook::minna_add_member(const TaggedRecord& record) {
    const std::lock_guard guard(minna_lock);
    return minna_write_member(std::nullopt, record, Dating::Now);
}

Status SharedBook::minna_change_member(const BookEditor& editor, const TaggedRecord& record, Dating dating) {
    const std::lock_guard guard(minna_lock);
    const Sjis& section = record.Get("SECT");
    return member_number(section) && may_change(editor, section) ? minna_write_member(section, record, dating)
                                                                 : Status();
}

Status SharedBook::minna_remove(const BookEditor& editor, const Sjis& section) {
    const std::lock_guard guard(minna_lock);
    const auto member = minna_members.find(section);
    if (member == minna_members.end() || !may_change(editor, section)) {
        return {};
    }
    const Status removed = file().RemoveSection(section);
    if (removed) {
        m_server.event(EventKind::Mail, "\"MINNA\",\"Delete\",\"%s\",%d", member->second.Get("NAME"), editor.userId);
        minna_members.erase(member);
    }
    return removed;
}

Status SharedBook::merge_received(TaggedRecord record) {
    const std::lock_guard guard(minna_lock);
    record["TELL"] = without_stray_letter(record["TELL"]);
    record["RECV"] = "1";
    const auto book = file().Read();
    const auto sectionWith = [&](const Sjis& key, Tag tag) -> std::optional<Sjis> {
        for (const Sjis& section : counted_sections(*book)) {
            if (book->Get(section, key) == record.Get(tag)) {
                return section;
            }
        }
        return std::nullopt;
    };
    const std::optional<Sjis> sameAddress = sectionWith("Email", "MAIL");
    return minna_write_member(sameAddress ? sameAddress : sectionWith("SchoolTel", "TELL"), record, Dating::Now);
}

bool SharedBook::minna_send_record(TaggedRecord record, int n) {
    const Sjis address = m_server.config.file.Get("Internet", Format("Minna_Address%d", n));
    if (address.empty()) {
        return false;
    }
    record["TOXN"] = Sjis::Number(n);
    record["TOXI"] = address;
    record["TOX "] = address;
    record["DATE"] = date_stamp(m_server.clock);
    record.Remove({"CM1N", "CM1A"});
    // An empty keyword tells the other schools to drop theirs; a missing one would leave it.
    for (const Tag tag : {"JH1N", "JH1K", "JH2N", "JH2K", "JH3N", "JH3K"}) {
        record.Set(tag, record.Get(tag));
    }
    m_spool.send(SpoolKind::AddressRecord, std::move(record)).Ignore();
    return true;
}

void SharedBook::minna_send_auto() {
    const std::lock_guard guard(minna_lock);
    const auto member = minna_members.find(own_section(*file().Read()).value_or(""));
    if (member != minna_members.end() && participation() > 0) {
        minna_send_record(member->second, 1);
        m_server.event(EventKind::Mail, "\"MINNA\",\"Send\",\"%s\",\"自動\"", member->second.Get("NAME"));
    }
}

Day SharedBook::limit_day(const Sjis& key, int fallback) const {
    constexpr int kMinDays = 7;
    constexpr int kMaxDays = 20000;
    return days_ago(m_server.clock,
                    std::clamp(m_server.config.file.GetInt("Internet", key, fallback), kMinDays, kMaxDays));
}

void SharedBook::dbpack_minna_announce() {
    constexpr int kDaysBetweenAnnouncements = 28;
    const std::lock_guard guard(minna_lock);
    const auto book = file().Read();
    const std::optional<Sjis> section = own_section(*book);
    if (m_server.config.internetAccessMode == 0 || participation() == 0 || !section ||
        day_of_stamp(book->Get(*section, "Date")).value_or(0) >
            limit_day("MinnaAddressDateS", kDaysBetweenAnnouncements)) {
        return;
    }
    minna_write_member(section, {{"DATE", date_stamp(m_server.clock)}}, Dating::Unchanged).Ignore();
    minna_send_auto();
}

void SharedBook::dbpack_minna_expire() {
    constexpr int kDaysUntilExpiry = 60;
    if (m_server.config.internetAccessMode == 0) {
        return;
    }
    const std::lock_guard guard(minna_lock);
    const Day cutOff = limit_day("MinnaAddressDateE", kDaysUntilExpiry);
    const auto book = file().Read();
    for (const Sjis& section : counted_sections(*book)) {
        const Sjis tel = book->Get(section, "SchoolTel");
        if (tel.empty() || m_server.config.school.has_tel(tel)) {
            continue;
        }
        const std::optional<Day> day = day_of_stamp(book->Get(section, "Date"));
        if (book->Get(section, "Version").empty() || (day && *day <= cutOff)) {
            minna_remove({}, section).Ignore();
        } else if (!day) {
            minna_write_member(section, {{"DATE", date_stamp(m_server.clock)}}, Dating::Unchanged).Ignore();
        }
    }
}

}  // namespace kuralim::server
