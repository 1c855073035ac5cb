#pragma once

#include <functional>

#include "gateway/core/mail/outgoing_mail.h"
#include "gateway/core/spool/transfer.h"

namespace kuralim::gateway {

enum class Delivery {
    Sent,
    /// Sent, and then the provider did not answer QUIT: nothing more should go to it in this run.
    SentThenSilent,
    /// The provider will never take this mail for its recipient (a reply 5xx to RCPT).
    Refused,
    /// The provider will never take this mail for what it holds (a reply 5xx to DATA or to its text).
    RefusedContent,
    /// The provider took no mail: worth trying again later.
    Failed,
    /// The provider put off this mail (a reply 4xx to its recipient, to DATA or to its text), and may take others.
    Deferred,
};

/// One SMTP connection for one mail. Every failure is reported to the watcher, once. `accepted` runs as soon as the
/// provider has taken the mail, before the farewell, so that a gateway killed after it does not send the mail again.
Delivery SmtpSessionFor(const Transfer& transfer, const Sjis& recipient, const OutgoingMail& mail,
                        const std::function<void(int percent)>& progress, const std::function<void()>& accepted);

}  // namespace kuralim::gateway
