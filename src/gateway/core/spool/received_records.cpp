#include "gateway/core/spool/received_records.h"

#include "base/format.h"
#include "formats/spool_set.h"
#include "gateway/core/mail/charsets.h"
#include "gateway/core/mail/dates.h"
#include "gateway/core/spool/rules.h"

namespace kuralim::gateway {
namespace {

void Append(ReceivedRecord& record, Tag tag, const Sjis& value) {
    if (!value.empty()) {
        record.tags.Set(tag, value.Left(TaggedRecord::kMaxValueSize));
        record.lastTags.push_back(tag);
    }
}

Sjis Addressed(const Redirection& redirection, const Sjis& subject) {
    return Format("%s %s", redirection.recipient, subject).Left(TaggedRecord::kMaxValueSize);
}

void WriteReplyTags(ReceivedRecord& record, const MailHeader& header) {
    Append(record, "FRMX", header.from.Line());
    Append(record, "MSGI", record.tags.HasTag("MSGI") ? Sjis() : header.messageId);
    Append(record, "RPYX", record.tags.HasTag("RPYX") ? Sjis() : header.replyTo);
    Append(record, "IRPY", header.inReplyTo);
    Append(record, "SNDX", header.returnPath);
}

void Redirect(ReceivedRecord& record, const Redirection& redirection, const Sjis& schoolAddress) {
    TaggedRecord& tags = record.tags;
    // A pupil's answer goes to the author, not to the board or the list that the mail came by.
    if (redirection.toPupil && !tags.Get("RPYX").empty()) {
        tags.Set("RPYX", tags.Get("FRMX"));
    }
    if (redirection.toPupil && tags.HasTag("BBS")) {
        tags.Set("BBS", {});
    }
    record.title = Addressed(redirection, tags.Get(tags.Get("MAIL").empty() ? "TITL" : "MAIL"));
    record.lastTags.clear();
    tags.Set("INET", SpoolKindText(SpoolKind::Mail));
    tags.Set("TOXI", schoolAddress.Left(TaggedRecord::kMaxValueSize));
    tags.Set("MAIL", Addressed(redirection, tags.Get("MAIL")));
}

}  // namespace

ReceivedRecord RecordOfOrdinaryMail(const MailHeader& header, const std::optional<Redirection>& redirection,
                                    const GatewaySettings& settings) {
    const Sjis recipient = header.firstRecipient.Line();
    const bool answersGoToAuthor = redirection && redirection->toPupil && !header.replyTo.empty();
    // The server would prefer a pupil that TOXI names to the one that was chosen.
    const bool toSchool = redirection && (!redirection->toPupil || answersGoToAuthor ||
                                          Rules(settings).ParseUserId(recipient, Rules::ClassCheck::None) != 0);

    ReceivedRecord record{.title = redirection ? Addressed(*redirection, header.subject) : Sjis()};
    Append(record, "INET", SpoolKindText(answersGoToAuthor ? SpoolKind::Mail : SpoolKind::UncleanMail));
    Append(record, "ENV", "2");
    Append(record, "FRMX", header.from.Line());
    Append(record, "SNDX", header.returnPath);
    Append(record, "TITL", header.subject);
    Append(record, "MAIL", redirection ? record.title : header.subject);
    Append(record, "TOXI", toSchool ? settings.account.address : recipient);
    for (std::size_t i = 1; i < header.recipients.size(); ++i) {
        Append(record, Format("TOX%d", i + 1), header.recipients[i].Line());
    }
    Append(record, "RPYX", answersGoToAuthor ? header.from.Line() : header.replyTo);
    Append(record, "IRPY", header.inReplyTo);
    Append(record, "MSGI", header.messageId);
    Append(record, "DATE", DateStamp(header.date));
    return record;
}

ReceivedRecord RecordOfAttachedSet(const Sjis& attached, const MailHeader& header,
                                   const std::optional<Redirection>& redirection, const GatewaySettings& settings) {
    ReceivedRecord record;
    for (const auto& [tag, value] : TaggedRecord::From(attached)) {
        record.tags.Set(tag, WithoutControlBytes(value).Left(TaggedRecord::kMaxValueSize));
    }
    WriteReplyTags(record, header);
    if (redirection) {
        Redirect(record, *redirection, settings.account.address);
    }
    return record;
}

bool IsSystemInfo(const TaggedRecord& record) {
    const auto kind = static_cast<SpoolKind>(record.Get("INET")[0]);
    return kind >= SpoolKind::AddressRecord && kind <= SpoolKind::BoardComment;
}

}  // namespace kuralim::gateway
