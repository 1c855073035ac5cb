#include "server/core/session.h"

namespace kuralim::server {
namespace {

constexpr char kOutsideRoster[] = "000000";

Sjis id_text(const user_record& user) {
    return Format("%06lu", user.id);
}

Sjis class_number_text(const user_record& user) {
    return Format("%05lu", user.classNumber);
}

UserPtr named_by_id(const Roster& roster, const TaggedRecord& record, Tag tag) {
    return record.HasTag(tag) ? roster.find_user_by_id(get_digits(record.Get(tag))) : nullptr;
}

UserPtr named_by_class_number(const Roster& roster, const TaggedRecord& record, Tag tag) {
    return record.HasTag(tag) ? roster.find_user_by_class_number(get_digits(record.Get(tag))) : nullptr;
}

bool has_class_number(const TaggedRecord& record, Tag tag, const user_record& user) {
    return record.HasTag(tag) && get_digits(record.Get(tag)) == user.classNumber;
}

}  // namespace

UserPtr session::complete_author(TaggedRecord& record) {
    if (UserPtr author = named_by_id(server.roster, record, "FRMI")) {
        if (!has_class_number(record, "FRMB", *author)) {
            record["FRMB"] = class_number_text(*author);
            record["FRMN"] = author->name;
        }
        return author;
    }
    if (UserPtr author = named_by_class_number(server.roster, record, "FRMB")) {
        if (record.HasTag("FRMN") && record.Get("FRMN") != author->name) {
            record["FRMI"] = kOutsideRoster;
        } else {
            record["FRMI"] = id_text(*author);
            record["FRMN"] = author->name;
        }
        return author;
    }
    if (record.HasTag("FRMN") && record.HasTag("FRMB")) {
        record["FRMI"] = kOutsideRoster;
    } else {
        record["FRMI"] = id_text(user());
        record["FRMB"] = class_number_text(user());
        record["FRMN"] = user().name;
    }
    return m_login.user;
}

UserPtr session::build_note_header(TaggedRecord& record) {
    UserPtr author = complete_author(record);
    record.Remove({"SNDI", "SNDB", "SNDN"});
    if (author != m_login.user) {
        record["SNDI"] = id_text(user());
        record["SNDB"] = class_number_text(user());
        record["SNDN"] = user().name;
    }
    record["DATE"] = date_stamp(server.clock);
    server.config.school.put_tags(record);
    return author;
}

UserPtr build_recipients(const Roster& roster, TaggedRecord& record) {
    UserPtr recipient = named_by_id(roster, record, "TOI ");
    if (recipient) {
        if (!has_class_number(record, "TOB ", *recipient)) {
            record["TOB "] = class_number_text(*recipient);
        }
    } else {
        recipient = named_by_class_number(roster, record, "TOB ");
        if (!recipient) {
            return nullptr;
        }
        record["TOI "] = id_text(*recipient);
    }
    record["TON "] = recipient->name;
    return recipient;
}

}  // namespace kuralim::server
