#pragma once

#include <set>

#include "base/path.h"
#include "base/result.h"

namespace kuralim::gateway {

/// What has been fetched from the provider and stored here, so that a mail the server failed to delete is not stored
/// a second time. A mail is known by its unique id where the server gives one (UIDL), else by its Message-ID and size.
/// Bound to one mailbox: when the account changes, nothing is known. Kept in POSTMAN.UID in the spool, under the spool
/// lock.
class TakenMail {
public:
    /// `mailbox` names the account, such as "user@host".
    TakenMail(Path file, Sjis mailbox);

    static Sjis ByUid(const Sjis& uid) { return "U " + uid; }
    /// Empty where the mail has no Message-ID, which is then never known.
    static Sjis ByMessageId(const Sjis& messageId, std::uint64_t size);

    bool Has(const Sjis& key) const { return !key.empty() && m_keys.contains(key); }
    /// Before the server is asked to delete it.
    Status Remember(const Sjis& key);
    /// After the whole mailbox was listed: what is no longer there is forgotten.
    Status KeepOnly(const std::set<Sjis>& present);

private:
    Status Save() const;

    Path m_file;
    Sjis m_mailbox;
    std::set<Sjis> m_keys;
};

}  // namespace kuralim::gateway
