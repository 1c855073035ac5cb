#pragma once

#include <functional>

#include "gateway/core/mail/outgoing_mail.h"
#include "gateway/core/spool/transfer.h"

namespace kuralim::gateway {

enum class Delivery {
    Sent,
    /// The provider will never take this mail.
    Refused,
    /// The provider took no mail: worth trying again later.
    Failed,
    /// The provider put off this mail (a reply 4xx to its recipient or its text), and may take others.
    Deferred,
};

/// One SMTP connection for one mail. Every failure is reported to the watcher, once.
Delivery SmtpSessionFor(const Transfer& transfer, const Sjis& recipient, const OutgoingMail& mail,
                        const std::function<void(int percent)>& progress);

}  // namespace kuralim::gateway
