#pragma once

#include <optional>

#include "formats/spool_set.h"
#include "formats/tagged_record.h"
#include "gateway/core/spool/delivery.h"
#include "gateway/core/spool/mail_list.h"

namespace kuralim::gateway {

/// The mail that the server has queued in SEND. A mail stays there until it is sent, refused for good or deleted; then
/// it moves to the record folder. Whatever fails is reported to the watcher.
class Outbox {
public:
    explicit Outbox(const Transfer& transfer) : m_transfer(transfer) {}

    /// Building the waiting list also sends the system's own mail and what the rules let pass, until the provider
    /// fails; a mail that it only puts off holds up no other. Every mail that is still waiting is listed, but
    /// teachers' mail never is.
    MailList BuildSendList(ListKind kind);
    /// Gives how many were sent; nothing when the provider refused the login that has to come first.
    std::optional<std::size_t> SendByHand(const std::vector<MailRow>& rows);
    bool Delete(const Path& set) const;
    bool StageNote(const Path& set, const Path& target) const;

private:
    struct Queued {
        SpoolSet set;
        Sjis text;
        TaggedRecord record;
    };
    enum class Outcome { Sent, SentThenSilent, SetAside, Unreadable, Deferred, ProviderFailed };

    std::optional<Queued> ReadSendRecord(const SpoolSet& set, const Sjis& complaint) const;
    bool LogInOnce();
    Outcome DeliverOne(const Queued& mail, const Sjis& positionText);
    Outcome SmtpSendSystemInfo(const Queued& mail);
    Envelope EnvelopeOf(const Queued& mail) const;
    std::optional<OutgoingMail> Compose(const Queued& mail) const;
    bool SetHeaderTag(const SpoolSet& set, Tag tag, const Sjis& value) const;
    bool MoveToRecords(const SpoolSet& set, const Sjis& mark) const;
    bool IsFiledAsSent(const Queued& mail) const;
    void FileAsSent(const SpoolSet& set) const;
    void MoveSentToRecords(const SpoolSet& set) const;
    void FinishFiling() const;

    const Transfer& m_transfer;
    bool m_loggedIn = false;
};

}  // namespace kuralim::gateway
