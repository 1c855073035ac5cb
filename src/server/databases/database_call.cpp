#include "server/databases/database_call.h"

namespace kuralim::server {

DisplaySwitches DisplaySwitches::read(const IniText& settings) {
    const auto isOn = [&settings](const Sjis& key) { return settings.GetInt("DB", key, 1) > 0; };
    return {.otherSites = isOn("SHOW_OTHER_SITE"),
            .allOfMySite = isOn("SHOW_MY_SITE"),
            .thisYear = isOn("SHOW_THIS_YEAR") || isOn("SHOW_OLD_YEAR"),
            .oldYear = isOn("SHOW_OLD_YEAR"),
            .oldClass = isOn("SHOW_OLD_CLASS")};
}

EntryNumber DatabaseCall::dotted_number() const {
    const Sjis word = command.word(1);
    return {word.ToInt(), word.After(".").ToInt()};
}

bool DatabaseCall::owns(const TaggedRecord& entry) const {
    return client.is_teacher() || state.editor ||
           (get_digits(entry.Get("FRMI")) == client.user().id &&
            (state.ownSchool || server.config.school.has_tel(entry.Get("SCLT"))));
}

TaggedRecord DatabaseCall::entry_frame(EntryNumber number, TaggedRecord entry) const {
    entry["OWNR"] = owns(entry) ? "1" : "0";
    entry["FILE"] = database().relative_note_path(number);
    return entry;
}

void DatabaseCall::refuse_not_owner() {
    client.sendmsg(command.code - command.code % 10 + kReplyFailed, "YOUR_NOT_OWNER");
}

void DatabaseCall::reply_stored(bool stored) {
    if (stored) {
        client.send_ok();
    } else {
        refuse_not_stored();
    }
}

void DatabaseCall::log_event(const Sjis& action, const Sjis& details) const {
    server.event(EventKind::Database, "\"DB\",\"%s\",\"%s\",\"%s\"%s", action, database().group().name(), short_name(),
                 details);
}

}  // namespace kuralim::server
