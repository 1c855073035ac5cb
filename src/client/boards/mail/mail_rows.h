#pragma once

#include "client/shell/lists/row_model.h"

namespace kuralim::client {

enum class MailFolder { Received, Sent };

std::vector<Column> MailColumns(MailFolder folder);
/// From the records of MailList or MailStatus. A received row's id is the mail's FILE.
std::vector<Row> MailRows(const std::vector<CTagRecord>& mails, MailFolder folder);
SortKeys MailSortKeys(MailFolder folder);
/// Newest first.
SortOrder InitialMailOrder();

}  // namespace kuralim::client
