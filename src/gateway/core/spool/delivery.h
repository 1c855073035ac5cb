#pragma once

#include <functional>

#include "gateway/core/mail/outgoing_mail.h"
#include "gateway/core/spool/transfer.h"

namespace kuralim::gateway {

enum class Delivery {
    Sent,
    /// The provider will never take this mail.
    Refused,
    /// Worth trying again later.
    Failed,
};

/// One SMTP connection for one mail. Every failure is reported to the watcher, once.
Delivery SmtpSessionFor(const Transfer& transfer, const Sjis& recipient, const OutgoingMail& mail,
                        const std::function<void(int percent)>& progress);

}  // namespace kuralim::gateway
