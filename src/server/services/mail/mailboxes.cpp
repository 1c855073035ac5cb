#include "server/services/mail/mailboxes.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <set>

#include "base/files.h"
#include "formats/frame.h"
#include "formats/numbered_key.h"
#include "formats/roster_file.h"

namespace kuralim::server {
namespace {

constexpr char kCounters[] = "Mail2";
constexpr char kKeyPrefix[] = "MAIL";

Sjis section_of(MailBox box) {
    return box == MailBox::Received ? Sjis("ReceiveBox2") : Sjis("SendBox2");
}

Sjis key_of(std::int32_t number) {
    return Format("MAIL%07ld", number);
}

Sjis received_name(std::int32_t number) {
    return Format("R%07lu", number);
}

Sjis counter_of(MailBox box) {
    return box == MailBox::Received ? Sjis("MailReceive") : Sjis("MailSend");
}

/// Nothing once the counter or the mails reach the last number.
std::optional<std::int32_t> next_number(const IniText& mailbox, MailBox box) {
    std::int32_t number = std::clamp(mailbox.GetInt(kCounters, counter_of(box)), 0, INT32_MAX - 1) + 1;
    // No mail may be overwritten, even when the counter was lost.
    while (mailbox.Find(section_of(box), key_of(number))) {
        if (number == INT32_MAX) {
            return std::nullopt;
        }
        ++number;
    }
    return number;
}

/// What counting needs of an entry, as MailEntry::parse reads it but without copying the record.
struct EntryView {
    std::int32_t deleted = 0;
    std::string_view record;
};

EntryView view_of(const Sjis& value) {
    // A comma is never the second byte of a character.
    const std::string_view text = value.Raw();
    const std::size_t first = text.find(',');
    if (first == std::string_view::npos) {
        return {};
    }
    // The value's own bytes end in a zero, so the number ends there at the latest.
    const std::int64_t deleted = std::strtoll(text.data() + first + 1, nullptr, 10);
    const std::size_t second = text.find(',', first + 1);
    return {static_cast<std::int32_t>(std::clamp<std::int64_t>(deleted, INT32_MIN, INT32_MAX)),
            second == std::string_view::npos ? std::string_view() : text.substr(second + 1)};
}

bool is_unread(const EntryView& entry) {
    // Only a record with the tag's name in it can hold it; most of a full mailbox is never read.
    const bool isRead =
        entry.record.find("READ") != std::string_view::npos && TaggedRecord::Holds(entry.record, "READ");
    return entry.deleted == 0 && !entry.record.empty() && !isRead;
}

bool is_due_for_purge(const MailEntry& entry, Day cutOff) {
    const TaggedRecord record = TaggedRecord::From(entry.record);
    const std::optional<Day> day = day_of_stamp(record.Get(record.HasTag("SDTE") ? "SDTE" : "DATE"));
    return entry.deleted != 0 || (day && *day <= cutOff);
}

}  // namespace

MailEntry MailEntry::parse(const Sjis& value) {
    const Sjis rest = value.After(",");
    return {value.Before(","), rest.ToInt(), rest.After(",")};
}

Profile Mailboxes::file_of(std::uint32_t userId) const {
    return Profile(m_server.config.kuralimPath / "MAIL" / (UserKey(userId) + ".INI"));
}

Path Mailboxes::note_folder(const user_record& user) {
    return Format("MAIL\\M%06lu", user.id);
}

Path Mailboxes::prepared_note_folder(const user_record& user) const {
    Path folder = m_server.config.networkPath / note_folder(user);
    m_server.make_folder(folder);
    return folder;
}

Path Mailboxes::received_note(const user_record& user, std::int32_t number, const Sjis& extension) const {
    return m_server.config.networkPath / note_folder(user) / (received_name(number) + extension);
}

std::vector<UserPtr> Mailboxes::users_with_mail() const {
    std::set<Sjis> names;
    for (const FileInfo& file : ListFiles(m_server.config.kuralimPath / "MAIL", "U*.INI")) {
        names.insert(file.path.Stem().Upper());
    }
    std::vector<UserPtr> users = m_server.roster.users();
    std::erase_if(users, [&](const UserPtr& user) { return !names.contains(UserKey(user->id)); });
    return users;
}

std::optional<Mailboxes::Counted> Mailboxes::counted(std::uint32_t userId) const {
    const std::lock_guard guard(m_countsLock);
    const auto found = m_counts.find(userId);
    return found != m_counts.end() ? std::optional(found->second) : std::nullopt;
}

void Mailboxes::keep_count(std::uint32_t userId, const Counted& count) const {
    const std::lock_guard guard(m_countsLock);
    m_counts[userId] = count;
}

void Mailboxes::check_new_mail(user_record& user) const {
    const std::lock_guard guard(user.mailbox_lock);
    const std::shared_ptr<const IniText> mailbox = file_of(user.id).Read();
    // The contents are known by their identity: another program's change is parsed afresh and counted again.
    if (const std::optional<Counted> known = counted(user.id);
        known && known->identity == mailbox->Identity() && known->revision == mailbox->Revision()) {
        user.unreadMail = known->unread;
        return;
    }
    std::int32_t unread = 0;
    // Counted where the mailbox lies: a copy of a teacher's thousands of mails for every mail is what makes it slow.
    mailbox->VisitEntries(section_of(MailBox::Received), [&](const Sjis& key, const Sjis& value) {
        if (key.StartsWith(kKeyPrefix)) {
            unread += is_unread(view_of(value));
        }
    });
    keep_count(user.id, {mailbox->Identity(), mailbox->Revision(), unread});
    user.unreadMail = unread;
}

void Mailboxes::count_all() const {
    for (const UserPtr& user : m_server.roster.users()) {
        user->unreadMail = 0;
    }
    for (const UserPtr& user : users_with_mail()) {
        check_new_mail(*user);
    }
}

std::vector<Sjis> Mailboxes::list(const user_record& user, MailBox box) const {
    std::vector<Sjis> records;
    visit(user, box, [&](const MailEntry& entry) { records.push_back(entry.record); });
    return records;
}

void Mailboxes::visit(const user_record& user, MailBox box, const std::function<void(const MailEntry&)>& each) const {
    file_of(user.id).Read()->VisitEntries(section_of(box), [&](const Sjis& key, const Sjis& value) {
        if (key.StartsWith(kKeyPrefix)) {
            if (const MailEntry entry = MailEntry::parse(value); entry.deleted == 0 && !entry.record.empty()) {
                each(entry);
            }
        }
    });
}

std::optional<MailEntry> Mailboxes::find_received(const user_record& user, std::int32_t number) const {
    const Sjis value = file_of(user.id).Get(section_of(MailBox::Received), key_of(number));
    return value.empty() ? std::nullopt : std::optional(MailEntry::parse(value));
}

Status Mailboxes::change(user_record& user, const std::function<void(IniText&)>& edit) const {
    const std::lock_guard guard(user.mailbox_lock);
    return file_of(user.id).Change(edit);
}

Result<std::int32_t> Mailboxes::next_send_number(user_record& sender) const {
    std::optional<std::int32_t> number;
    const Status written = change(sender, [&](IniText& mailbox) {
        number = next_number(mailbox, MailBox::Sent);
        if (number) {
            mailbox.SetInt(kCounters, counter_of(MailBox::Sent), *number);
        }
    });
    if (!written) {
        return written;
    }
    return number ? Result(*number) : Result<std::int32_t>(Status::Error(EOVERFLOW));
}

Status Mailboxes::write_sent(user_record& sender, std::int32_t number, const Sjis& link,
                             const TaggedRecord& record) const {
    const Result<Sjis> text = build_stored_record(m_server, record);
    if (!text) {
        return text.Error();
    }
    return change(sender, [&](IniText& mailbox) {
        mailbox.Set(section_of(MailBox::Sent), key_of(number), MailEntry{link, 0, *text}.value());
    });
}

Status Mailboxes::remove_sent(user_record& sender, std::int32_t number) const {
    return change(sender, [&](IniText& mailbox) { mailbox.Remove(section_of(MailBox::Sent), key_of(number)); });
}

/// One mail on its way into a mailbox, held by the thread that brought it until it is written.
struct Mailboxes::Delivery {
    TaggedRecord& record;
    const NoteWriter& note;
    const std::optional<SentCopy>& copy;
    const Numbering& numbering;
    std::int32_t sendNumber = 0;
    Result<Sjis> copyText = Sjis();
    Result<Sjis> text = Status::Error(ENOENT);
    /// Where its note is stored, once it may be there.
    Path stored;
    /// Of the edit that puts the sender's copy in.
    std::size_t copyEdit = SIZE_MAX;
    /// The sender's mailbox holds a new copy of it, and the recipient's not the mail.
    bool isCopyAlone = false;
};

Status Mailboxes::deliver(user_record& recipient, TaggedRecord& record, const NoteWriter& note,
                          const std::optional<SentCopy>& copy, const Numbering& numbering,
                          const std::function<void()>& meanwhile) const {
    Delivery delivery{record, note, copy, numbering};
    const Status delivered = m_deliveries.make(
        recipient, recipient.mailbox_lock, &delivery,
        [&](const std::vector<Deliveries::Waiting*>& batch) { return enter(recipient, batch); }, meanwhile);
    if (delivery.isCopyAlone) {
        // Its sender, told that it was not sent, sends it again: the copy goes where the disk allows, out of the
        // recipient's lock, since a thread holds one mailbox's at a time.
        remove_sent(copy->sender, delivery.sendNumber).Ignore();
    }
    return delivered;
}

Status Mailboxes::enter(user_record& recipient, const std::vector<Deliveries::Waiting*>& batch) const {
    const Path folder = prepared_note_folder(recipient);
    const Profile mailbox = file_of(recipient.id);
    // The count goes on from the one of the contents edited, if it was made of them and nothing else edits them.
    const std::optional<Counted> before = counted(recipient.id);
    std::optional<Counted> after;
    bool isCounting = true;
    const auto count_from = [&](const IniText& received) {
        const Counted& known = after ? *after : before.value_or(Counted{});
        isCounting = isCounting && (after || before) && known.identity == received.Identity() &&
                     known.revision == received.Revision();
        after = known;
    };
    const auto count_on = [&](const IniText& received, std::int32_t added) {
        *after = {received.Identity(), received.Revision(), after->unread + added};
    };
    std::vector<ProfileEdit> edits;
    std::size_t recipientEdit = 0;
    // The senders' files are replaced before the recipient's: a mail that can be read has a copy to tell of it.
    for (const Deliveries::Waiting* each : batch) {
        if (each->change->copy) {
            edits.push_back({file_of(each->change->copy->sender.id), [](IniText&) {}});
        }
    }
    for (const Deliveries::Waiting* each : batch) {
        Delivery& mail = *each->change;
        if (mail.copy) {
            edits.push_back({file_of(mail.copy->sender.id), [&](IniText& sent) {
                                 mail.sendNumber = mail.copy->number;
                                 if (mail.sendNumber == 0) {
                                     mail.sendNumber = next_number(sent, MailBox::Sent).value_or(0);
                                     if (mail.sendNumber == 0) {
                                         return;
                                     }
                                     sent.SetInt(kCounters, counter_of(MailBox::Sent), mail.sendNumber);
                                 }
                                 if (mail.numbering) {
                                     mail.numbering(mail.sendNumber);
                                 }
                             }});
        }
        recipientEdit = edits.size();
        edits.push_back(
            {mailbox, [&](IniText& received) {
                 count_from(received);
                 const std::optional<std::int32_t> next = next_number(received, MailBox::Received);
                 if (!next || (mail.copy && mail.sendNumber == 0)) {
                     mail.text = Status::Error(EOVERFLOW);
                     return;
                 }
                 const std::int32_t number = *next;
                 mail.record["FILE"] = received_name(number);
                 // Built only now, since a released held mail gives the sender the record with its new
                 // FILE.
                 mail.copyText = mail.copy ? build_stored_record(m_server, mail.copy->record) : Result<Sjis>(Sjis());
                 if (mail.copyText) {
                     mail.stored = folder / (mail.record["FILE"] + ".NTD");
                 }
                 mail.text = mail.copyText ? store_note(m_server, mail.record, mail.note, mail.stored) : mail.copyText;
                 if (mail.text) {
                     const Sjis link = mail.copy ? Format("S%07ld", mail.sendNumber) : Sjis(kInternetLink);
                     received.SetInt(kCounters, counter_of(MailBox::Received), number);
                     const Sjis value = MailEntry{link, 0, *mail.text}.value();
                     received.Set(section_of(MailBox::Received), key_of(number), value);
                     count_on(received, is_unread(view_of(value)) ? 1 : 0);
                 }
             }});
        if (mail.copy) {
            mail.copyEdit = edits.size();
            edits.push_back({file_of(mail.copy->sender.id), [&](IniText& sent) {
                                 if (mail.text) {
                                     sent.Set(section_of(MailBox::Sent), key_of(mail.sendNumber),
                                              MailEntry{mail.record["FILE"], 0, *mail.copyText}.value());
                                 }
                             }});
        }
    }
    const auto remove_notes = [&] {
        for (const Deliveries::Waiting* each : batch) {
            if (const Delivery& mail = *each->change; !mail.stored.empty()) {
                RemoveFile(mail.stored).Ignore();
            }
        }
    };
    std::vector<bool> inPlace;
    Status entered;
    try {
        entered = Profile::ChangeTogether(edits, &inPlace);
    } catch (const std::bad_alloc&) {
        // Nothing was renamed: the notes stored for the batch would lie there unlisted.
        remove_notes();
        throw;
    }
    // A rename that failed may have come after the recipient's, as where a sender mails themself: the mails are then
    // delivered, with their notes, whatever became of a sender's copy. From here on nothing may throw, which would
    // tell every mail of the batch as failed.
    const bool isDelivered = inPlace[recipientEdit];
    for (Deliveries::Waiting* each : batch) {
        Delivery& mail = *each->change;
        each->outcome = isDelivered ? mail.text.Error() : entered;
        // A held mail's copy was there before, and the mail stays held for the next try.
        mail.isCopyAlone = !isDelivered && mail.text && mail.copy && mail.copy->number == 0 &&
                           mail.copyEdit < inPlace.size() && inPlace[mail.copyEdit];
    }
    try {
        if (!isDelivered) {
            remove_notes();
        } else if (isCounting && after) {
            keep_count(recipient.id, *after);
        }
        if (recipient.unreadMail >= 0) {
            check_new_mail(recipient);
        }
    } catch (const std::bad_alloc&) {
        // A note left over is replaced by the next mail of its number, and a count not kept is taken again.
    }
    return entered;
}

Result<MailEntry> Mailboxes::rewrite_received(user_record& user, std::int32_t number,
                                              const std::function<bool(MailEntry&, TaggedRecord&)>& edit) const {
    std::optional<MailEntry> written;
    const Status status = change(user, [&](IniText& mailbox) {
        const Sjis value = mailbox.Get(section_of(MailBox::Received), key_of(number));
        MailEntry entry = MailEntry::parse(value);
        TaggedRecord record = m_server.parse_record(entry.record);
        if (value.empty() || !edit(entry, record)) {
            return;
        }
        if (const std::optional<Sjis> text = m_server.build_record(record, kMaxFramePayload)) {
            entry.record = *text;
            mailbox.Set(section_of(MailBox::Received), key_of(number), entry.value());
            written = std::move(entry);
        }
    });
    check_new_mail(user);
    if (!status) {
        return status;
    }
    return written ? Result<MailEntry>(std::move(*written)) : Result<MailEntry>(Status::Error(ENOENT));
}

/// Copies one tag to the sender's entry of a received mail, unless that has it already.
void Mailboxes::tell_sender(const MailEntry& received, const TaggedRecord& record, Tag tag) const {
    const UserPtr sender =
        m_server.roster.find_user_by_id(get_digits(record.Get(record.HasTag("SNDI") ? "SNDI" : "FRMI")));
    if (!sender || received.link == kInternetLink) {
        return;
    }
    const Sjis key = key_of(received.link.Mid(1).ToInt());
    change(*sender, [&](IniText& mailbox) {
        MailEntry sent = MailEntry::parse(mailbox.Get(section_of(MailBox::Sent), key));
        TaggedRecord copy = m_server.parse_record(sent.record);
        if (copy.empty() || copy.HasTag(tag)) {
            return;
        }
        copy[tag] = record.Get(tag);
        if (const std::optional<Sjis> text = m_server.build_record(copy, kMaxFramePayload)) {
            sent.record = *text;
            mailbox.Set(section_of(MailBox::Sent), key, sent.value());
        }
    }).Ignore();
}

void Mailboxes::mark_read(user_record& user, std::int32_t number, const TaggedRecord& shown) const {
    const Sjis stamp = date_stamp(m_server.clock);
    const Result<MailEntry> read = rewrite_received(user, number, [&](MailEntry&, TaggedRecord& record) {
        if (record.HasTag("READ")) {
            return false;
        }
        for (const auto& [tag, value] : shown) {
            if (!record.HasTag(tag)) {
                record[tag] = value;
            }
        }
        record["READ"] = stamp;
        return true;
    });
    if (read) {
        tell_sender(*read, m_server.parse_record(read->record), "READ");
    }
}

Status Mailboxes::mark_deleted(user_record& user, std::int32_t number) const {
    const Result<MailEntry> deleted = rewrite_received(user, number, [](MailEntry& entry, TaggedRecord& record) {
        // A mail deleted before is gone for its owner, as for reading and listing.
        if (entry.deleted != 0) {
            return false;
        }
        record["DELF"] = "1";
        entry.deleted = 1;
        return true;
    });
    if (!deleted) {
        return deleted.Error();
    }
    MoveFile(received_note(user, number, ".NTD"), received_note(user, number, ".NTB")).Ignore();
    tell_sender(*deleted, m_server.parse_record(deleted->record), "DELF");
    return {};
}

void Mailboxes::dbpack_mail() const {
    if (const std::optional<Day> cutOff =
            cut_off_day(m_server.clock, m_server.config.file.GetInt("Mail", "HoldDates"))) {
        for (const UserPtr& user : users_with_mail()) {
            dbpack_trim_mailbox(*user, *cutOff);
            check_new_mail(*user);
        }
    }
}

void Mailboxes::dbpack_trim_mailbox(user_record& user, Day cutOff) const {
    std::vector<std::int32_t> purgedNotes;
    const Status written = change(user, [&](IniText& mailbox) {
        for (const MailBox box : {MailBox::Sent, MailBox::Received}) {
            for (const IniText::Entry& line : mailbox.Entries(section_of(box))) {
                // An entry under a key of another shape is listed too, so it goes when due, but without a note: the
                // number it seems to give would take that mail's note.
                const std::optional<std::int32_t> number = NumberedKey(line.key, kKeyPrefix);
                if ((!number && !line.key.StartsWith(kKeyPrefix)) ||
                    !is_due_for_purge(MailEntry::parse(line.value), cutOff)) {
                    continue;
                }
                mailbox.Remove(section_of(box), line.key);
                if (box == MailBox::Received && number) {
                    purgedNotes.push_back(*number);
                }
            }
        }
    });
    if (!written) {
        return;
    }
    for (const std::int32_t number : purgedNotes) {
        const Path live = received_note(user, number, ".NTD");
        const Path note = Exists(live) ? live : received_note(user, number, ".NTB");
        m_server.debug(Trace::Maintenance, LogLevel::Flow, "dbpack::Delete %s\n", note);
        RemoveFile(note).Ignore();
    }
}

}  // namespace kuralim::server
