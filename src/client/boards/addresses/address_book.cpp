#include "client/boards/addresses/address_book.h"

#include "base/format.h"
#include "client/boards/addresses/mail_address.h"
#include "formats/prefectures.h"

namespace kuralim::client {
namespace {

constexpr std::size_t kOwnerIdLength = 8;
constexpr std::size_t kClassCodeLength = 5;
/// ENV from here on marks a sender who is not at a school that uses Kuralim.
constexpr int kFirstOutsiderKind = 2;

Sjis KeywordTag(int slot, char part) {
    return Format("JH%d%c", slot + 1, part);
}

/// The tags that a user edits, in the order in which they are sent.
std::vector<Sjis> EditedTags(AddressBookKind book) {
    return book == AddressBookKind::Own
               ? Sjis("NAME KANA MAIL ATTR PREF CITY CTRY MEMO ENV").Words()
               : Sjis("NAME KANA MAIL ATTR PREF CITY CTRY JH1N JH1K JH2N JH2K JH3N JH3K MEMO ENV").Words();
}

Sjis SchoolKindOf(const Sjis& schoolName) {
    Sjis kind = "0";
    for (const auto& [word, value] : std::initializer_list<std::pair<Sjis, Sjis>>{
             {"小学校", "1"}, {"中学校", "2"}, {"高等学校", "3"}, {"高校", "3"}, {"大学", "4"}}) {
        if (schoolName.Contains(word)) {
            kind = value;
        }
    }
    return kind;
}

Sjis SchoolAuthorEntries(const CTagRecord& header, const Sjis& fallbackName) {
    const Sjis& school = header.Get("SCLN");
    Sjis entries = TagEntry("NAME", school.empty() ? fallbackName : school);
    entries += TagEntry("ATTR", header.Get("ATTR").empty() ? SchoolKindOf(school) : header.Get("ATTR"));
    if (PrefectureCode(header.Get("SCLP")) != kNoPrefecture) {
        entries += TagEntry("PREF", header.Get("SCLP"));
    }
    entries += TagEntry("CITY", header.Get("SCLC"));
    if (const Sjis& code = header.Get("FRMB"); code.size() == kClassCodeLength) {
        entries += TagEntry("MEMO", Format("%d年%d組%d番 %s", code.Mid(0, 1).ToInt(), code.Mid(1, 2).ToInt(),
                                           code.Mid(3, 2).ToInt(), header.Get("FRMN")));
    }
    return entries;
}

}  // namespace

Keyword KeywordOf(const AddressEntry& entry, int slot) {
    return {.reading = entry.Get(KeywordTag(slot, 'K')), .name = entry.Get(KeywordTag(slot, 'N'))};
}

void SetKeyword(AddressEntry& entry, int slot, const Keyword& keyword) {
    entry.Set(KeywordTag(slot, 'N'), keyword.name);
    entry.Set(KeywordTag(slot, 'K'), keyword.name.empty() ? Sjis() : keyword.reading);
}

Sjis TelephoneOf(const AddressEntry& entry) {
    return entry.HasTag("TELL") ? Format("%010d", entry.Get("TELL").ToInt64()) : Sjis();
}

bool IsOwnSchool(const AddressEntry& entry, const Session& session) {
    return TelephoneOf(entry).StartsWithNoCase(session.tel);
}

bool MayEdit(const AddressEntry& entry, const Session& session) {
    return session.isTeacher ||
           (entry.HasTag("OWNI") &&
            entry.Get("OWNI").Left(kOwnerIdLength).EqualsNoCase(session.userId.Left(kOwnerIdLength)));
}

Sjis RegionOf(const AddressEntry& entry) {
    return entry.Get("PREF") == "外国" && entry.HasTag("CTRY") ? entry.Get("CTRY") : entry.Get("PREF");
}

AddressList FetchEntries(ServerLink& link, AddressBookKind book) {
    return link.AskRecords(CommandLine(book == AddressBookKind::Own ? CommandCode::JibunList : CommandCode::MinnaAll));
}

AddressList FetchRecommended(ServerLink& link) {
    return link.AskRecords(CommandLine(CommandCode::MinnaOsusume));
}

AddressList FetchByArea(ServerLink& link, const Sjis& area) {
    AddressList entries = link.AskRecords(CommandLine(CommandCode::MinnaArea, area));
    if (entries && area == "外国") {
        if (const AddressList unplaced = link.AskRecords(CommandLine(CommandCode::MinnaArea, "その他"))) {
            entries->insert(entries->end(), unplaced->begin(), unplaced->end());
        }
    }
    return entries;
}

AddressList FetchByKeyword(ServerLink& link, const Sjis& keyword) {
    return link.AskRecords(CommandLine(CommandCode::MinnaKeyword, keyword));
}

std::optional<std::vector<Keyword>> FetchKeywords(ServerLink& link) {
    const auto records = link.AskRecords(CommandLine(CommandCode::MinnaKeylist));
    if (!records) {
        return std::nullopt;
    }
    std::vector<Keyword> keywords;
    for (const CTagRecord& record : *records) {
        if (!record.Get("NAME").empty()) {
            keywords.push_back({.reading = record.Get("KANA"), .name = record.Get("NAME")});
        }
    }
    return keywords;
}

CommandLine AddCommand(AddressBookKind book, const AddressEntry& entry) {
    Sjis entries;
    for (const Sjis& tag : EditedTags(book)) {
        entries += OptionalTagEntry(tag, entry.Get(tag));
    }
    return CommandLine(book == AddressBookKind::Own ? CommandCode::JibunAdd : CommandCode::MinnaAdd, RecordOf(entries));
}

CommandLine ChangeCommand(AddressBookKind book, const AddressEntry& entry) {
    Sjis entries = OptionalTagEntry("SECT", entry.Get("SECT"));
    for (const Sjis& tag : EditedTags(book)) {
        entries += TagEntry(tag, entry.Get(tag));
    }
    return CommandLine(book == AddressBookKind::Own ? CommandCode::JibunReplace : CommandCode::MinnaChange,
                       RecordOf(entries));
}

CommandLine DeleteCommand(AddressBookKind book, const AddressEntry& entry) {
    return CommandLine(book == AddressBookKind::Own ? CommandCode::JibunDelete : CommandCode::MinnaDelete,
                       RecordOf(TagEntry("SECT", entry.Get("SECT"))));
}

CommandLine CommentCommand(const AddressEntry& entry, const Sjis& comment) {
    return CommandLine(CommandCode::MinnaAddComment,
                       RecordOf(TagEntry("SECT", entry.Get("SECT")) + OptionalTagEntry("CM1N", comment)));
}

CommandLine AddAuthorCommand(const CTagRecord& header) {
    const Sjis field = header.Get("FRMX");
    const NamedAddress sender = SplitAddress(field);
    // The name goes as the field has it, quotes and all; the lists alone show it without. The server does not list an
    // entry without a name.
    const Sjis written = field.Contains("<") ? field.Before("<") : Sjis();
    const Sjis name = written.Trimmed().empty() ? sender.address : written;
    const Sjis details = header.Number("ENV") < kFirstOutsiderKind ? SchoolAuthorEntries(header, name)
                                                                   : TagEntry("NAME", name) + TagEntry("ATTR", "0");
    return CommandLine(CommandCode::JibunAdd,
                       RecordOf(TagEntry("MAIL", sender.address) + details + TagEntry("ENV", header.Get("ENV"))));
}

bool EditEntry(ServerLink& link, const CommandLine& command) {
    return link.Ask(Terminated(command)).Code() == kReplyOk;
}

bool IsAuthorOutsideSchool(const CTagRecord& header, const Session& session) {
    return !header.Get("FRMX").empty() && header.Get("SCLT") != session.tel;
}

void AddAuthorToAddressBook(ServerLink& link, const CTagRecord& header) {
    if (!header.Get("FRMX").empty()) {
        EditEntry(link, AddAuthorCommand(header));
    }
}

}  // namespace kuralim::client
