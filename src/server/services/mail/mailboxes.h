#pragma once

#include <mutex>
#include <unordered_map>
#include <vector>

#include "server/services/shared_writes.h"
#include "server/services/storing.h"

namespace kuralim::server {

enum class MailBox { Received, Sent };

/// The link of a mail that came from the Internet, or of a sent one that went there or is still held.
inline constexpr char kInternetLink[] = "I9999999";

/// One line of a mailbox file.
struct MailEntry {
    /// The mail's entry in the other party's mailbox, as "S" or "R" and a number.
    Sjis link;
    std::int32_t deleted = 0;
    Sjis record;

    static MailEntry parse(const Sjis& value);
    Sjis value() const { return Format("%s,%d,%s", link, deleted, record); }
};

/// Every member's mailbox file and received notes. Safe from any thread. See docs/server-files.md.
class Mailboxes {
public:
    explicit Mailboxes(Server& server) : m_server(server) {}

    /// Relative to NetworkPath.
    static Path note_folder(const user_record& user);
    /// Below NetworkPath, made when it is missing.
    Path prepared_note_folder(const user_record& user) const;

    void check_new_mail(user_record& user) const;
    void count_all() const;

    /// The records of the mails that are not deleted.
    std::vector<Sjis> list(const user_record& user, MailBox box) const;
    /// The same, without copying them.
    void visit(const user_record& user, MailBox box, const std::function<void(const MailEntry&)>& each) const;
    std::optional<MailEntry> find_received(const user_record& user, std::int32_t number) const;

    Result<std::int32_t> next_send_number(user_record& sender) const;
    Status write_sent(user_record& sender, std::int32_t number, const Sjis& link, const TaggedRecord& record) const;
    /// Takes back the sender's copy of a mail that did not go after all.
    Status remove_sent(user_record& sender, std::int32_t number) const;
    /// The sender's entry of a mail being delivered, which the recipient's links to. Its record is read once the mail's
    /// FILE is set, so it may be the delivered record itself.
    struct SentCopy {
        user_record& sender;
        /// 0 for the next number of the sender's mailbox.
        std::int32_t number;
        const TaggedRecord& record;
    };
    /// Learns the number that a copy got before anything is built from its record.
    using Numbering = std::function<void(std::int32_t number)>;

    /// Stores the note and then the entry, and sets the record's FILE to the name that the mail got. With `copy`, the
    /// sender's entry is written together with the recipient's, or neither is, save where a rename fails between the
    /// two: the mail is told as delivered exactly when the recipient's mailbox holds it. Without, it came from the
    /// Internet or from nobody. The mails that arrive for one mailbox together share one write of it. `meanwhile` runs
    /// while the mail waits for the mailbox, such as the sync of an uploaded note.
    Status deliver(user_record& recipient, TaggedRecord& record, const NoteWriter& note,
                   const std::optional<SentCopy>& copy = std::nullopt, const Numbering& numbering = {},
                   const std::function<void()>& meanwhile = {}) const;

    /// Gives the received mail READ, and the tags of `shown` that it lacks, and tells the sender's copy. Does nothing
    /// to a mail that was read before.
    void mark_read(user_record& user, std::int32_t number, const TaggedRecord& shown) const;
    Status mark_deleted(user_record& user, std::int32_t number) const;

    /// The nightly purge of deleted and old mail.
    void dbpack_mail() const;

private:
    struct Delivery;
    using Deliveries = SharedWrites<user_record, Delivery*>;

    Profile file_of(std::uint32_t userId) const;
    Path received_note(const user_record& user, std::int32_t number, const Sjis& extension) const;
    /// The members who have a mailbox file.
    std::vector<UserPtr> users_with_mail() const;
    Status change(user_record& user, const std::function<void(IniText&)>& edit) const;
    /// Changes a received entry as the file holds it, under the mailbox lock. `edit` may give up by returning false;
    /// an entry that is gone, or would not fit, is left alone and gives a failure.
    Result<MailEntry> rewrite_received(user_record& user, std::int32_t number,
                                       const std::function<bool(MailEntry&, TaggedRecord&)>& edit) const;
    void tell_sender(const MailEntry& received, const TaggedRecord& record, Tag tag) const;
    void dbpack_trim_mailbox(user_record& user, Day cutOff) const;
    Status enter(user_record& recipient, const std::vector<Deliveries::Waiting*>& batch) const;

    /// The unread mails of one state of a mailbox's contents (IniText's Identity and Revision), so that a mail into a
    /// mailbox of thousands adds one to the count instead of counting them all again.
    struct Counted {
        std::uint64_t identity = 0;
        std::uint64_t revision = 0;
        std::int32_t unread = 0;
    };
    std::optional<Counted> counted(std::uint32_t userId) const;
    void keep_count(std::uint32_t userId, const Counted& count) const;

    Server& m_server;
    mutable Deliveries m_deliveries;
    mutable std::mutex m_countsLock;
    mutable std::unordered_map<std::uint32_t, Counted> m_counts;  ///< Guarded by m_countsLock.
};

}  // namespace kuralim::server
