#include "server/databases/handlers.h"

namespace kuralim::server {
namespace {

constexpr size_t kMaxBookmarkWord = 31;
constexpr size_t kMaxLineSize = 253;

enum class ListChange { Add = 0, Rename = 1, Remove = 2 };

/// The operations of `db2` that keep one of its lists and the entries in step.
struct ListOperations {
    keyword_list& (db2::*list)();
    ListResult (db2::*retag)(const Sjis& oldName, const Sjis& newName, const Sjis& reading);
    ListResult (db2::*remove)(const Sjis& name);
};

void send_names(DatabaseCall& call, const keyword_list& list) {
    const auto filter = call.command.number(1) == 1 ? keyword_list::Filter::InUse : keyword_list::Filter::All;
    const std::vector<Sjis> records = list.records(filter);
    call.lock.unlock();
    call.client.send_list(records);
}

/// Nothing when the request names no known change.
std::optional<ListResult> apply_change(db2& database, const ListOperations& operations, const TaggedRecord& request) {
    const Sjis& name = request.Get("NAME");
    if (request.HasTag("MODE")) {
        switch (static_cast<ListChange>(request.Number("MODE"))) {
        case ListChange::Add: return (database.*operations.list)().add(name, request.Get("KANA"));
        case ListChange::Rename: return (database.*operations.retag)(request.Get("OLDN"), name, request.Get("KANA"));
        case ListChange::Remove: return (database.*operations.remove)(name);
        }
    }
    return std::nullopt;
}

void change_list(DatabaseCall& call, const ListOperations& operations) {
    const auto result = apply_change(call.database(), operations, call.server.parse_record(call.command.text));
    if (!result) {
        call.refuse("MODE_NOT_OPENED");
    } else if (*result != ListResult::Done) {
        call.client.sendmsg(call.command.code + static_cast<int>(*result), "NO");
    } else {
        call.database().mark_updated();
        call.client.send_ok();
    }
}

Profile bookmark_file(const session& client) {
    return Profile(client.home_folder() / "DATABASE.LST");
}

/// A frame for each line. A client waits for the line end, so the last line gets one too.
void send_lines(DatabaseCall& call, const Sjis& text) {
    call.lock.unlock();
    std::vector<Sjis> lines = (text.empty() || text.EndsWith("\n") ? text : text + "\r\n").Split('\n');
    if (!lines.empty()) {
        lines.pop_back();
    }
    for (Sjis& line : lines) {
        line = line.size() > kMaxLineSize ? line.Left(kMaxLineSize) + "\r\n" : line + '\n';
    }
    call.client.send_list(lines);
}

}  // namespace

void category_get(DatabaseCall& call) {
    send_names(call, call.database().categories());
}

void keyword_get(DatabaseCall& call) {
    send_names(call, call.database().keywords());
}

void category_put(DatabaseCall& call) {
    change_list(call, {&db2::categories, &db2::retag_category, &db2::change_category});
}

void keyword_put(DatabaseCall& call) {
    change_list(call, {&db2::keywords, &db2::retag_keyword, &db2::change_keyword});
}

void db_shiori(DatabaseCall& call) {
    const Sjis section = call.short_name();
    const Sjis key = call.command.word(1, kMaxBookmarkWord);
    const Sjis note = call.command.word(2, kMaxBookmarkWord);
    bool isSet = false;
    const auto flip = [&](IniText& bookmarks) {
        if (bookmarks.Get(section, key).empty()) {
            isSet = bookmarks.Set(section, key, "1");
        } else {
            bookmarks.Remove(section, key);
        }
    };
    const bool stored = call.unlocked([&] { return bookmark_file(call.client).Change(flip).Ok(); });
    call.reply_stored(stored);
    if (stored) {
        call.log_event("Shiori", Format(",%d,%s", isSet ? 1 : 0, note.empty() ? "00000" : note));
    }
}

void db_shiori_list(DatabaseCall& call) {
    const int major = call.command.number(1);
    const Sjis prefix = major != 0 ? Format("C%04d", major) : Sjis();
    std::vector<Sjis> keys = bookmark_file(call.client).Read()->Keys(call.short_name());
    if (!keys.empty()) {
        std::erase_if(keys, [&](const Sjis& key) { return !key.StartsWith(prefix); });
        call.log_event("Shiori-List", Format(",%d,%d", major, keys.size()));
    }
    call.lock.unlock();
    call.client.send_list(keys);
}

void gakunen_get(DatabaseCall& call) {
    send_lines(call, call.server.lists()->grades);
}

void kamoku_get(DatabaseCall& call) {
    send_lines(call, call.server.lists()->subjects);
}

}  // namespace kuralim::server
