#include "server/services/address_book/address_book_service.h"

#include <algorithm>

#include "server/core/session.h"

namespace kuralim::server {
namespace {

constexpr std::size_t kMaxSearchText = 64;

void send_records(session& client, const std::vector<TaggedRecord>& records) {
    client.send_ok();
    for (const TaggedRecord& record : records) {
        client.write_record(record);
    }
    client.SendEOF();
}

void send_members(session& client, const SharedBook& book, const std::function<bool(const TaggedRecord&)>& isWanted) {
    std::vector<TaggedRecord> members = book.members();
    std::erase_if(members, std::not_fn(isWanted));
    send_records(client, members);
}

void send_members_with(session& client, const SharedBook& book, std::vector<Tag> tags, const Sjis& value) {
    send_members(client, book, [&](const TaggedRecord& member) {
        return !value.empty() &&
               std::any_of(tags.begin(), tags.end(), [&](Tag tag) { return member.Get(tag) == value; });
    });
}

void minna_pref_list(session& client, const Command& command, SharedBook& book) {
    send_members_with(client, book, {"PREF"}, command.word(1, kMaxSearchText));
}

void minna_area(session& client, const Command& command, SharedBook& book) {
    send_members_with(client, book, {"AREA"}, command.word(1, kMaxSearchText));
}

void minna_keyword(session& client, const Command& command, SharedBook& book) {
    send_members_with(client, book, {"JH1N", "JH2N", "JH3N"}, command.text.Left(kMaxSearchText));
}

/// A comment is what recommends a school.
void minna_osusume(session& client, const Command& /*command*/, SharedBook& book) {
    send_members(client, book, [](const TaggedRecord& member) { return member.HasTag("CM1N"); });
}

void minna_all(session& client, const Command& /*command*/, SharedBook& book) {
    send_records(client, book.members());
}

void minna_keylist(session& client, const Command& /*command*/, SharedBook& book) {
    send_records(client, book.keywords());
}

BookEditor editor_of(const session& client) {
    return {client.user().id, client.is_teacher()};
}

void minna_add(session& client, const Command& command, SharedBook& book) {
    client.send_ok();
    TaggedRecord record = client.server.parse_record(command.text);
    record["OWNI"] = Format("%06ld", client.user().id);
    book.minna_add_member(record).Ignore();
}

void minna_change(session& client, const Command& command, SharedBook& book) {
    client.send_ok();
    book.minna_change_member(editor_of(client), client.server.parse_record(command.text), Dating::Now).Ignore();
}

void minna_delete(session& client, const Command& command, SharedBook& book) {
    client.send_ok();
    book.minna_remove(editor_of(client), client.server.parse_record(command.text).Get("SECT")).Ignore();
}

/// Anyone may comment on any school.
void minna_add_comment(session& client, const Command& command, SharedBook& book) {
    client.send_ok();
    const TaggedRecord request = client.server.parse_record(command.text);
    const Sjis& comment = request.Get("CM1N");
    const TaggedRecord change = {
        {"SECT", request.Get("SECT")}, {"CM1N", comment}, {"CM1A", comment.empty() ? Sjis() : client.user().name}};
    book.minna_change_member({client.user().id, true}, change, Dating::Unchanged).Ignore();
}

}  // namespace

void AddressBookService::add_commands(CommandTable& table) {
    const auto book = std::ref(m_book);
    table.add(CommandCode::MinnaPrefList, with_options(minna_pref_list, book));
    table.add(CommandCode::MinnaOsusume, with_options(minna_osusume, book));
    table.add(CommandCode::MinnaKeyword, with_options(minna_keyword, book));
    table.add(CommandCode::MinnaArea, with_options(minna_area, book));
    table.add(CommandCode::MinnaAdd, with_options(minna_add, book));
    table.add(CommandCode::MinnaChange, with_options(minna_change, book));
    table.add(CommandCode::MinnaDelete, with_options(minna_delete, book));
    table.add(CommandCode::MinnaKeylist, with_options(minna_keylist, book));
    table.add(CommandCode::MinnaAddComment, with_options(minna_add_comment, book));
    table.add(CommandCode::MinnaAll, with_options(minna_all, book));
    table.add(CommandCode::SetMinnaAddress,
              [this](session& client, const Command&) { m_directory.set_minna_address(client); });
    add_own_book_commands(table);
}

std::optional<Fatal> AddressBookService::load() {
    m_book.minna_startup();
    m_directory.minna_register();
    return std::nullopt;
}

}  // namespace kuralim::server
