#pragma once

#include <optional>
#include <vector>

#include "base/clock.h"
#include "gateway/core/mail/addresses.h"
#include "gateway/core/mail/mime_part.h"

// What the gateway takes from a fetched mail. Every text is free of control bytes and short enough for a record.

namespace kuralim::gateway {

struct MailHeader {
    Address from;
    Sjis returnPath;
    Sjis subject;
    /// The first entry of To; empty without one.
    Address firstRecipient;
    /// Those of To, then those of Cc; at most nine.
    std::vector<Address> recipients;
    Sjis replyTo;
    Sjis inReplyTo;
    Sjis messageId;
    LocalTime date;
};

/// `now` dates a mail that has no date of its own.
MailHeader ParseMailHeader(const MimePart& mail, const LocalTime& now);

struct Attachment {
    Sjis extension;  ///< Three capitals or digits.
    Bytes content;
};

struct MailBody {
    Sjis text;  ///< With CR LF line ends, and tabs.
    std::vector<Attachment> attachments;
};

/// Reads an ordinary mail. An attachment is kept when its extension occurs anywhere in `acceptedExtensions`.
MailBody WalkMime(const MimePart& mail, const Sjis& acceptedExtensions);

/// The spool files that another school's gateway attached.
struct AttachedSet {
    Sjis record;
    std::optional<Bytes> note;

    bool HasEmptyFile() const { return record.empty() || (note && note->empty()); }
};

/// Nothing for an ordinary mail.
std::optional<AttachedSet> ClassifyMail(const MimePart& mail);

}  // namespace kuralim::gateway
