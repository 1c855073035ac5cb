#include <algorithm>

#include "server/core/session.h"
#include "server/services/address_book/address_book_service.h"
#include "server/services/address_book/member_keys.h"

namespace kuralim::server {
namespace {

constexpr MemberKey kKeys[] = {
    {"MAIL", "Email", ""},
    {"NAME", "SchoolName", ""},
    {"KANA", "SchoolNameKana", ""},
    {"ATTR", "School", "0"},
    {"PREF", "Prefecture", "その他"},
    {"CITY", "City", ""},
    {"DATE", "Date", ""},
    {"CTRY", "Country", ""},
    {"ENV ", "Environment", "5"},
    {"URID", "UserID", ""},
    {"MEMO", "Memo", ""},
};

/// Read once a session. An entry that the user adds or rewrites is listed as it was sent.
struct OwnBook {
    bool isLoaded = false;
    std::map<Sjis, TaggedRecord> entries;
};

Profile file_of(const session& client) {
    return Profile(client.home_folder() / "JIBUNADR.INI");
}

std::map<Sjis, TaggedRecord>& jibun_load(session& client) {
    OwnBook& own = client.state<OwnBook>();
    if (!std::exchange(own.isLoaded, true)) {
        const auto book = file_of(client).Read();
        for (const Sjis& section : member_sections(*book, book->GetInt("SYSTEM", "Count"))) {
            if (TaggedRecord entry = read_member(*book, section, kKeys); entry.HasTag("MAIL") && entry.HasTag("NAME")) {
                own.entries[section] = std::move(entry);
            }
        }
    }
    return own.entries;
}

/// `choose` gives the section, and may change the book to make room for it.
void write_entry(session& client, TaggedRecord entry, const std::function<Sjis(IniText&)>& choose) {
    auto& entries = jibun_load(client);
    const Status written = file_of(client).Change([&](IniText& book) {
        entry["SECT"] = choose(book);
        for (const MemberKey& row : kKeys) {
            if (entry.HasTag(row.tag)) {
                book.Set(entry.Get("SECT"), row.name(), entry.Get(row.tag));
            }
        }
    });
    if (written) {
        entries[entry.Get("SECT")] = entry;
    }
}

void jibun_list(session& client, const Command& /*command*/) {
    client.send_ok();
    for (const auto& [section, entry] : jibun_load(client)) {
        client.write_record(entry);
    }
    client.SendEOF();
}

void jibun_add(session& client, const Command& command) {
    client.send_ok();
    write_entry(client, client.server.parse_record(command.text), [](IniText& book) {
        const std::int64_t number = std::max<std::int64_t>(book.GetInt("SYSTEM", "Count"), 0) + 1;
        book.SetInt("SYSTEM", "Count", number);
        return member_section(number);
    });
}

void jibun_replace(session& client, const Command& command) {
    client.send_ok();
    const TaggedRecord entry = client.server.parse_record(command.text);
    if (member_number(entry.Get("SECT"))) {
        write_entry(client, entry, [&](IniText&) { return entry.Get("SECT"); });
    }
}

void jibun_delete(session& client, const Command& command) {
    client.send_ok();
    const Sjis section = client.server.parse_record(command.text).Get("SECT");
    if (member_number(section) && file_of(client).RemoveSection(section)) {
        jibun_load(client).erase(section);
    }
}

}  // namespace

void add_own_book_commands(CommandTable& table) {
    table.add(CommandCode::JibunList, jibun_list);
    table.add(CommandCode::JibunAdd, jibun_add);
    table.add(CommandCode::JibunReplace, jibun_replace);
    table.add(CommandCode::JibunDelete, jibun_delete);
}

}  // namespace kuralim::server
