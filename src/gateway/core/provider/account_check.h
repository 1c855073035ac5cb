#pragma once

#include "gateway/core/settings/mail_account.h"

namespace kuralim::gateway {

/// Logs in to both servers once, and gives a line for each step and the verdict. Sends, fetches and logs nothing.
Sjis CheckAccount(const MailAccount& account);

}  // namespace kuralim::gateway
