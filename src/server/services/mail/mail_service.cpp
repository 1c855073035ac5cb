#include "server/services/mail/mail_service.h"

#include <cctype>

#include "server/core/session.h"
#include "server/services/note_reply.h"

namespace kuralim::server {
namespace {

constexpr std::size_t kMailIdSize = 8;

struct ReceivedMail {
    Sjis id;  ///< A letter and the seven digits of the number.
    std::int32_t number = 0;
    MailEntry entry;
};

std::optional<ReceivedMail> named_mail(const Mailboxes& mailboxes, const user_record& owner, const Command& command) {
    const Sjis id = command.text.Mid(0, kMailIdSize);
    if (id.size() != kMailIdSize || std::isalpha(static_cast<unsigned char>(id[0])) == 0 || !id.Mid(1).IsDigits()) {
        return std::nullopt;
    }
    const std::int32_t number = id.Mid(1).ToInt();
    const std::optional<MailEntry> entry = mailboxes.find_received(owner, number);
    return entry ? std::optional(ReceivedMail{id, number, *entry}) : std::nullopt;
}

/// The member with the class-number, if the client is that member or a teacher. Otherwise refuses.
UserPtr mailbox_owner(session& client, const Sjis& classNumber) {
    UserPtr owner = client.server.roster.find_user_by_class_number(get_digits(classNumber));
    if (!owner || (owner->id != client.user().id && !client.is_teacher())) {
        client.sendmsg(kReplyRefused, "NO_USER");
        return nullptr;
    }
    return owner;
}

/// Reads the tags by index: those that the record lacks are stored empty afterwards.
void log_reading(Server& server, const ReceivedMail& mail, TaggedRecord& record) {
    const bool first = !record.HasTag("READ");
    if (record.HasTag("TOXI")) {
        const Sjis origin = Format("%s@%s(%s.%s)", record["FRMB"], record["SCLN"], record["SCLC"], record["SCLP"]);
        server.event(EventKind::Mail, "\"MAIL\",\"READ\",%d,\"%s\",%s,\"%s\"", first, origin, mail.id.Mid(1),
                     record["TITL"]);
    } else {
        server.event(EventKind::Mail, "\"MAIL\",\"READ\",%d,%s,%s,\"%s\"", first, record["FRMB"], mail.id.Mid(1),
                     record["TITL"]);
    }
}

void mail_list(session& client, const Command& /*command*/, const Mailboxes& mailboxes, MailBox box) {
    client.send_list(mailboxes.list(client.user(), box));
}

void mail_list_of(session& client, const Command& command, const Mailboxes& mailboxes) {
    if (const UserPtr owner = mailbox_owner(client, command.word(1))) {
        client.send_list(mailboxes.list(*owner, MailBox::Received));
    }
}

void receive_from(session& client, const Command& command, const Mailboxes& mailboxes, user_record& owner,
                  Reading reading, NoteReply form) {
    const std::optional<ReceivedMail> mail = named_mail(mailboxes, owner, command);
    if (!mail || mail->entry.deleted != 0 ||
        !reply_with_note(client, Mailboxes::note_folder(owner) / (mail->id + ".NTD"), form)) {
        client.sendmsg(kReplyFailed, "NO_MAIL");
        return;
    }
    if (reading == Reading::Marked) {
        TaggedRecord record = client.server.parse_record(mail->entry.record);
        log_reading(client.server, *mail, record);
        if (!record.HasTag("READ")) {
            mailboxes.mark_read(owner, mail->number, record);
        }
    }
}

void mail_receive(session& client, const Command& command, const Mailboxes& mailboxes, Reading reading,
                  NoteReply form) {
    receive_from(client, command, mailboxes, client.user(), reading, form);
}

void mail_receive_of(session& client, const Command& command, const Mailboxes& mailboxes) {
    if (const UserPtr owner = mailbox_owner(client, command.word(2))) {
        receive_from(client, command, mailboxes, *owner, Reading::Unmarked, NoteReply::Contents);
    }
}

void mail_delete(session& client, const Command& command, const Mailboxes& mailboxes) {
    const std::optional<ReceivedMail> mail = named_mail(mailboxes, client.user(), command);
    if (mail && mailboxes.mark_deleted(client.user(), mail->number)) {
        client.send_ok();
    } else {
        client.sendmsg(kReplyFailed, "NO_MAIL");
    }
}

}  // namespace

void MailService::add_commands(CommandTable& table) {
    const auto mailboxes = std::cref(m_mailboxes);
    table.add(CommandCode::MailList, with_options(mail_list, mailboxes, MailBox::Received));
    table.add(CommandCode::MailListOf, with_options(mail_list_of, mailboxes));
    table.add(CommandCode::MailSend,
              [this](session& client, const Command&) { mailsend(client, m_mailboxes, m_spool); });
    table.add(CommandCode::MailReceive, with_options(mail_receive, mailboxes, Reading::Marked, NoteReply::Contents));
    table.add(CommandCode::MailReceiveNew, with_options(mail_receive, mailboxes, Reading::Marked, NoteReply::Path));
    table.add(CommandCode::MailStatus, with_options(mail_list, mailboxes, MailBox::Sent));
    table.add(CommandCode::MailDelete, with_options(mail_delete, mailboxes));
    table.add(CommandCode::MailReceiveCopy,
              with_options(mail_receive, mailboxes, Reading::Unmarked, NoteReply::Contents));
    table.add(CommandCode::MailReceiveOf, with_options(mail_receive_of, mailboxes));
    table.add(CommandCode::MailReceiveCopyPath,
              with_options(mail_receive, mailboxes, Reading::Unmarked, NoteReply::Path));
}

std::optional<Fatal> MailService::load() {
    m_mailboxes.count_all();
    return std::nullopt;
}

void MailService::user_arrives(session& client) {
    m_mailboxes.check_new_mail(client.user());
}

}  // namespace kuralim::server
