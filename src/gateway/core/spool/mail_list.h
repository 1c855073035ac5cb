#pragma once

#include <vector>

#include "base/path.h"

namespace kuralim::gateway {

enum class ListKind { Waiting, Records };

/// One mail, waiting or recorded, in either direction.
struct MailRow {
    /// A fetched mail's file, or the base name of a queued mail's set.
    Path file;
    Sjis sender;
    /// The sender's address of a fetched mail; the recipient of a queued one.
    Sjis address;
    Sjis subject;
    Sjis dateText;
    /// Who sent, received or deleted it.
    Sjis processing;
};

struct MailList {
    std::vector<MailRow> rows;
    /// False when a failure has been reported.
    bool sound = true;
};

/// Waiting mail oldest first, records newest first; and no more than a list shows.
void PutInListOrder(std::vector<MailRow>& rows, ListKind kind);

/// The first character of a mark; the operator's number follows it.
inline constexpr char kMarkDeleted = '0';
inline constexpr char kMarkPassed = '1';
inline constexpr char kMarkUntitled = '2';

}  // namespace kuralim::gateway
