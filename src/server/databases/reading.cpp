#include <algorithm>

#include "base/beneath.h"

#include "server/databases/handlers.h"

namespace kuralim::server {
namespace {

/// The argument "1-20": positions from 1, both included.
struct Positions {
    explicit Positions(const Sjis& word) : first(position(word)), last(position(word.After("-"))) {}

    static size_t position(const Sjis& text) { return static_cast<size_t>(std::max(text.ToInt(), 0)); }

    size_t first;
    size_t last;
};

/// Adds an entry to a page that is being collected; one that has gone since it was selected is passed over.
bool collect_entry(DatabaseCall& call, EntryNumber number, std::vector<TaggedRecord>& page) {
    TaggedRecord entry;
    if (call.database().find_record(number, entry) != EntryResult::Done) {
        console_error(Format("%ld レコードがありません", number.IsParent() ? number.major : number.minor));
        return false;
    }
    page.push_back(call.entry_frame(number, std::move(entry)));
    return true;
}

void send_entries(DatabaseCall& call, const std::vector<TaggedRecord>& page) {
    call.lock.unlock();
    for (const TaggedRecord& entry : page) {
        call.client.write_record(entry);
    }
    call.client.SendEOF();
}

}  // namespace

void db_major_send(DatabaseCall& call) {
    const DatabaseState& state = call.state;
    const std::vector<uint32_t>& all = call.database().parent_list();
    const Positions wanted(call.command.word(1));
    const size_t count = wanted.last == 0 ? 0 : state.allParents ? all.size() : state.parents.size();
    call.client.reply_ok_count(static_cast<uint32_t>(count));

    const size_t last = std::min(wanted.last, count);
    std::vector<TaggedRecord> page;
    // Reading may reopen the store, and with it change the list of all parents.
    const std::vector<uint32_t> majors = state.allParents ? all : std::vector<uint32_t>();
    for (size_t position = std::max<size_t>(std::min(wanted.first, last), 1); position <= last; ++position) {
        const uint32_t major = state.allParents ? majors[position - 1] : state.parents[position - 1].major;
        if (collect_entry(call, {static_cast<int>(major), 0}, page) && !state.allParents) {
            page.back()["MINC"] = Sjis::Number(state.parents[position - 1].children);
        }
    }
    send_entries(call, page);
}

void db_minor_send(DatabaseCall& call) {
    const std::vector<uint32_t>& children = call.state.children;
    const Positions wanted(call.command.word(1));
    call.client.reply_ok_count(static_cast<uint32_t>(children.size()));

    const size_t last = std::min(wanted.last, children.size());
    std::vector<TaggedRecord> page;
    for (size_t position = std::max<size_t>(wanted.first, 1); position <= last; ++position) {
        collect_entry(call, {call.state.currentParent, static_cast<int>(children[position - 1])}, page);
    }
    send_entries(call, page);
}

void db_one_get(DatabaseCall& call) {
    const EntryNumber number = call.dotted_number();
    TaggedRecord entry;
    if (call.database().find_record(number, entry) != EntryResult::Done) {
        call.refuse("DB_NOT_RECORD");
        return;
    }
    call.client.send_ok();
    send_entries(call, {call.entry_frame(number, std::move(entry))});
}

void db_receive(DatabaseCall& call, Delivery delivery, Viewing viewing) {
    const EntryNumber number = call.dotted_number();
    if (TaggedRecord entry; call.database().find_record(number, entry) != EntryResult::Done) {
        call.refuse("DB_NOT_RECORD");
        return;
    }
    const Result<File> note = OpenBeneath(call.server.config.networkPath, call.database().note_path(number));
    if (!note) {
        call.refuse("FILE_NOT_FOUND");
        return;
    }
    if (viewing == Viewing::Logged) {
        call.log_event("View", Format(",%d,%d", number.major, number.minor));
    }
    call.client.send_ok();
    if (delivery == Delivery::PathOnly) {
        call.client.writedata(call.database().relative_note_path(number));
        return;
    }
    call.lock.unlock();
    call.client.send_contents(*note);
}

}  // namespace kuralim::server
