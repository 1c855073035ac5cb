#pragma once

#include "gateway/core/spool/transfer.h"

namespace kuralim::gateway {

/// Moves all mail from the provider into RECEIVE\TEMP. A mail is deleted there only once it is safe on disk here.
bool FetchMail(const Transfer& transfer);

/// Logs in and out again, for a provider that takes mail only from those who have just done so.
bool LogInBeforeSending(const Transfer& transfer);

}  // namespace kuralim::gateway
