#pragma once

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "base/path.h"
#include "base/result.h"

namespace kuralim::gateway {

/// What has been fetched from the provider and stored here, so that a mail the server failed to delete is not stored
/// a second time. A mail is known by its unique id where the server gives one (UIDL), with its size in the server's
/// listing and its Message-ID, since some servers give a new mail the id of an old one; else by its Message-ID and
/// size. A mail without a Message-ID brings a digest of its header in its place. Bound to one mailbox: when the account
/// changes, nothing is known. Kept in POSTMAN.UID in the spool, under the spool lock; a mail fetched adds one line to
/// its end.
class TakenMail {
public:
    /// `mailbox` names the account, such as "user@host".
    TakenMail(Path file, Sjis mailbox);

    static Sjis ByUid(const Sjis& uid) { return "U " + uid; }
    /// Empty where the mail has neither Message-ID nor header, which is then never known.
    static Sjis ByMessageId(const Sjis& messageId, std::uint64_t size);

    bool Has(const Sjis& key) const { return !key.empty() && m_keys.contains(key); }
    /// Whether the mail of this unique id is certainly the one that was taken: its listed size and Message-ID are
    /// those remembered with the id, and it has a Message-ID.
    bool IsSame(const Sjis& uidKey, std::uint64_t listedSize, const Sjis& messageId) const;
    /// The key under which a mail of this Message-ID and listed size was taken, under any unique id but those in
    /// `accounted`: a server that numbers its ids, or gives new ones at each connection, and refuses DELE, offers it
    /// again under another. Each key stands for one mail: two alike, as two mails without Message-ID with the same
    /// header can be, need two.
    std::optional<Sjis> TakenUnderAnyId(std::uint64_t listedSize, const Sjis& messageId,
                                        const std::set<Sjis>& accounted) const;

    struct Remembered {
        Sjis key;
        std::uint64_t listedSize = 0;
        Sjis messageId;
    };
    /// Before the server is asked to delete it. A key that is known already gets the new details.
    Status Remember(const Sjis& key, std::uint64_t listedSize = 0, const Sjis& messageId = {});
    /// Several, in one write.
    Status Remember(const std::vector<Remembered>& mails);
    /// After the whole mailbox was listed: what is no longer there is forgotten.
    Status KeepOnly(const std::set<Sjis>& present);
    /// After the server deleted them.
    Status Forget(const std::set<Sjis>& keys);

private:
    Status Save();

    Path m_file;
    Sjis m_mailbox;
    /// Each key with what was remembered with it: the listed size and the Message-ID, joined by a tab.
    std::map<Sjis, Sjis> m_keys;
    /// Lines in the file, those of keys remembered again included.
    std::size_t m_lines = 0;
    bool m_isFileOurs = false;
};

}  // namespace kuralim::gateway
