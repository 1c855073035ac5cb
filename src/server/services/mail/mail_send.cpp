#include <new>

#include "server/core/session.h"
#include "server/services/mail/mail_service.h"

namespace kuralim::server {
namespace {

/// One mail from its record's arrival to its place in a mailbox or in the spool.
class OutgoingMail {
public:
    OutgoingMail(session& client, Mailboxes& mailboxes, Spool& spool, TaggedRecord record)
        : m_client(client),
          m_server(client.server),
          m_mailboxes(mailboxes),
          m_spool(spool),
          m_record(std::move(record)),
          m_isHeld(m_record.HasTag("SDTE")),
          m_isInternet(m_record.HasTag("TOXI")) {}

    /// False when the record names a member who does not exist.
    bool find_recipient() {
        if (is_local()) {
            m_recipient = build_recipients(m_server.roster, m_record);
            return m_recipient != nullptr;
        }
        if (!m_isHeld || !m_record.HasTag("TOI ")) {
            return true;
        }
        // Clients put the class-number, not the user ID, into the TOI of a held mail.
        m_record["TOB "] = Format("%05lu", get_digits(m_record.Get("TOI ")));
        m_record.Remove("TOI ");
        return build_recipients(m_server.roster, m_record) != nullptr;
    }

    void complete_record() {
        drop_claimed_author(m_record);
        m_record.Remove({"READ", "DELF"});
        if (m_client.build_note_header(m_record)->teacher) {
            m_record["TCHR"] = "1";
        }
        if (m_isInternet && !m_record.HasTag("MAIL")) {
            m_record["MAIL"] = m_record["TITL"];
        }
    }

    /// Where the note will lie; empty when the mail needs a spool and the school has none.
    Path note_folder() const {
        m_mailboxes.prepared_note_folder(m_client.user());
        return is_local() ? m_mailboxes.prepared_note_folder(*m_recipient)
                          : m_spool.prepared_folder(m_isHeld ? SpoolFolder::Hold : SpoolFolder::Send);
    }

    /// `meanwhile` syncs the note, while a mail to a member waits for the mailbox.
    Status store(const NoteWriter& note, const std::function<void()>& meanwhile) {
        user_record& sender = m_client.user();
        if (is_local()) {
            // A mail is in both boxes or in neither: the client takes a closed connection for a failure.
            TaggedRecord sendersCopy = m_record;
            const Status delivered = m_mailboxes.deliver(
                *m_recipient, m_record, note, Mailboxes::SentCopy{sender, 0, sendersCopy},
                [&](std::int32_t number) {
                    m_record["MSGI"] = message_id(number);
                    sendersCopy["MSGI"] = m_record["MSGI"];
                },
                meanwhile);
            if (delivered) {
                log_sending();
            }
            return delivered;
        }
        meanwhile();
        const std::lock_guard guard(sender.mailbox_lock);
        const Result<std::int32_t> number = m_mailboxes.next_send_number(sender);
        if (!number) {
            return number.Error();
        }
        m_record["MSGI"] = message_id(*number);
        const TaggedRecord sendersCopy = m_record;
        // The gateway, or the release of held mail, takes the set only once its marker is there, after the sender's
        // copy: a mail whose sender is told it was not sent, and who sends it again, never goes out. A sender who runs
        // out of memory meanwhile has the connection end, which tells the same.
        bool isCopied = false;
        // Only the marker failed, or memory ran out after the copy, so the mail does not go, and its copy goes too
        // where the disk allows.
        const auto takeBackCopy = [&] {
            if (isCopied) {
                m_mailboxes.remove_sent(sender, *number).Ignore();
            }
        };
        Status spooled;
        try {
            spooled = spool(Format("S%07ld", *number), note, [&] {
                const Status written = m_mailboxes.write_sent(sender, *number, kInternetLink, sendersCopy);
                isCopied = written.Ok();
                return written;
            });
        } catch (...) {
            takeBackCopy();
            throw;
        }
        if (!spooled) {
            takeBackCopy();
            return spooled;
        }
        log_sending();
        return {};
    }

private:
    bool is_local() const { return !m_isHeld && !m_isInternet; }

    Sjis message_id(std::int32_t number) const {
        return Format("M%07d.%06lu@%s", number, m_client.user().id, m_record.Get("SCLT"));
    }

    Status spool(const Sjis& sentName, const NoteWriter& note, const std::function<Status()>& beforeMarker) {
        if (m_isInternet) {
            m_record["INET"] = SpoolKindText(SpoolKind::Mail);
            m_record["VERS"] = kServerVersion;
        }
        if (m_isHeld) {
            m_record["FILE"] = sentName;
        }
        const Result<Sjis> header = build_stored_record(m_server, m_record);
        if (!header) {
            return header.Error();
        }
        return m_spool.write_set(m_isHeld ? SpoolFolder::Hold : SpoolFolder::Send, *header, note, beforeMarker);
    }

    /// The mail is stored by then, and its sender must hear so: a lack of memory loses only its line.
    void log_sending() const noexcept {
        try {
            log_sending_line();
        } catch (const std::bad_alloc&) {
        }
    }

    void log_sending_line() const {
        const Sjis& title = m_record.Get("TITL");
        const Sjis& sendDate = m_record.Get("SDTE");
        const Sjis& address = m_record.Get("TOXI");
        if (is_local()) {
            m_server.event(EventKind::Mail, "\"MAIL\",\"SEND\",,%05lu,\"%s\"", m_recipient->classNumber, title);
        } else if (!m_isHeld) {
            m_server.event(EventKind::Mail, "\"IMAIL\",\"SEND\",,\"%s\",\"%s\"", address, title);
        } else if (m_isInternet) {
            m_server.event(EventKind::Mail, "\"IMAIL\",\"SEND\",1,\"%s\",\"%s\",\"%s\"", sendDate, address, title);
        } else if (m_record.HasTag("TOI ")) {
            m_server.event(EventKind::Mail, "\"MAIL\",\"SEND\",2,%s,\"%s\",\"%s\"", m_record.Get("TOI "), sendDate,
                           title);
        } else {
            m_server.event(EventKind::Mail, "\"MAIL\",\"SEND\",1,%s,\"%s\",\"%s\"", m_record.Get("TOB "), sendDate,
                           title);
        }
    }

    session& m_client;
    Server& m_server;
    Mailboxes& m_mailboxes;
    Spool& m_spool;
    TaggedRecord m_record;
    const bool m_isHeld;
    const bool m_isInternet;
    UserPtr m_recipient;
};

}  // namespace

void mailsend(session& client, Mailboxes& mailboxes, Spool& spool) {
    client.send_ok();
    const std::optional<Sjis> header = client.read_text();
    if (!header) {
        return;
    }
    client.server.debug(Trace::MailSend, LogLevel::Flow, "mailsend::>>> (mail header)");
    OutgoingMail mail(client, mailboxes, spool, client.server.parse_record(*header));
    if (!mail.find_recipient()) {
        client.sendmsg(kReplyRefused, "NO_USER");
        return;
    }
    mail.complete_record();

    const Path folder = mail.note_folder();
    std::optional<FileReplacement> upload;
    if (folder.empty() || !upload.emplace(folder / "UPLOAD.NTD").State()) {
        client.sendmsg(kReplyFailed, "CREATE_ERROR");
        return;
    }
    client.send_ok();
    if (client.receive_file(*upload, Trace::MailSend, "mailsend", false) &&
        !mail.store(uploaded_note(*upload), [&] { upload->Sync().Ignore(); })) {
        client.hang_up();
    }
}

}  // namespace kuralim::server
