#include "server/services/mail/held_mail.h"

#include "base/files.h"
#include "server/core/session.h"

namespace kuralim::server {
namespace {

constexpr char kUndeliverableLink[] = "X0000000";

}  // namespace

void HeldMail::hold_scan() {
    const Sjis today = Sjis::Number(days_ago(m_server.clock, 0));
    // Counts, not a line for each set: a letter for graduation waits for years, and would be named every night.
    int held = 0;
    int released = 0;
    int kept = 0;
    for (const SpoolSet& set : m_spool.sets(SpoolFolder::Hold)) {
        ++held;
        const Result<Sjis> header = set.ReadHeader();
        if (!header) {
            continue;
        }
        TaggedRecord record = m_server.parse_record(*header);
        if (record.Get("SDTE").Mid(0, today.size()) <= today) {
            m_import.settle(set, [&] { return release(std::move(record), *header, set); });
            ++(Exists(set.Marker()) ? kept : released);
        }
    }
    console_line(Format("Hold=%d Released=%d Retry=%d", held, released, kept));
}

Status HeldMail::release(TaggedRecord record, const Sjis& header, const SpoolSet& set) {
    if (!record.HasTag("MAIL") || !record.HasTag("TOXI")) {
        return hold_deliver_local(std::move(record), set);
    }
    if (mail_addressed_to(record, m_server.config.own_address())) {
        return m_import.import_route_mail(std::move(record), set);
    }
    return m_spool.write_set(SpoolFolder::Send, header, copied_note(set.Note()));
}

Status HeldMail::hold_deliver_local(TaggedRecord record, const SpoolSet& set) {
    const UserPtr sender =
        record.HasTag("FILE") ? m_server.roster.find_user_by_id(get_digits(record.Get("FRMI"))) : nullptr;
    const std::int32_t sendNumber = record.Get("FILE").Mid(1).ToInt();
    const std::uint32_t recipientId = get_digits(record.Get("TOI "));
    // A class is an addressee only once a teacher has taken it in charge since the start, which the release may come
    // before; its mailbox is there all the same.
    if (record.HasTag("TOI ") && record.HasTag("TOB ")) {
        m_server.roster.remake_class_record(recipientId, static_cast<std::int32_t>(get_digits(record.Get("TOB "))));
    }
    // A mail meant for a member who has left by its day goes to nobody else, not to whoever has the seat since.
    const bool hasLeft = record.HasTag("TOI ") && !m_server.roster.find_user_by_id(recipientId);
    if (const UserPtr recipient = hasLeft ? nullptr : build_recipients(m_server.roster, record)) {
        // The sender's copy learns where the mail went in the same change, or the set stays held for the next pass.
        std::optional<Mailboxes::SentCopy> copy;
        if (sender) {
            copy.emplace(Mailboxes::SentCopy{*sender, sendNumber, record});
        }
        return m_mailboxes.deliver(*recipient, record, copied_note(set.Note()), copy);
    }
    record["FILE"] = kUndeliverableLink;
    return sender ? m_mailboxes.write_sent(*sender, sendNumber, record.Get("FILE"), record) : Status();
}

}  // namespace kuralim::server
