#pragma once

#include "gateway/core/settings/mail_account.h"

namespace kuralim::gateway {

/// Which servers went on in TLS during a check.
struct TlsSpoken {
    bool smtp = false;
    bool pop3 = false;
};

/// Logs in to both servers once, and gives a line for each step and the verdict. Sends, fetches and logs nothing.
Sjis CheckAccount(const MailAccount& account, TlsSpoken* spoken = nullptr);

}  // namespace kuralim::gateway
