#pragma once

#include <optional>

#include "formats/tagged_record.h"
#include "gateway/core/mail/incoming_mail.h"
#include "gateway/core/spool/recipients.h"

// The records that the server imports with a received mail.

namespace kuralim::gateway {

struct ReceivedRecord {
    Sjis Text() const { return tags.BuildEndingWith(lastTags).value_or(Sjis()); }

    TaggedRecord tags;
    /// What comes from the mail's header stands at the end, in this order.
    std::vector<Tag> lastTags;
    /// For the record folder: whom the mail was redirected to, and its subject. Empty without a redirection.
    Sjis title;
};

ReceivedRecord RecordOfOrdinaryMail(const MailHeader& header, const std::optional<Redirection>& redirection,
                                    const GatewaySettings& settings);

/// Another school's record, with the sender as the mail's header gives it.
ReceivedRecord RecordOfAttachedSet(const Sjis& attached, const MailHeader& header,
                                   const std::optional<Redirection>& redirection, const GatewaySettings& settings);

/// Whether a record without a note is one of those that the servers exchange among themselves.
bool IsSystemInfo(const TaggedRecord& record);

}  // namespace kuralim::gateway
