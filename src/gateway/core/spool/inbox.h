#pragma once

#include <optional>

#include "gateway/core/spool/mail_list.h"
#include "gateway/core/spool/received_records.h"
#include "gateway/core/spool/spool_numbers.h"

namespace kuralim::gateway {

/// The fetched mail in RECEIVE\TEMP. A mail leaves it only when all that replaces it is written; whatever fails is
/// reported to the watcher, and the mail goes on waiting.
class Inbox {
public:
    explicit Inbox(const Transfer& transfer) : m_transfer(transfer), m_numbers(transfer) {}

    /// Building the waiting list also receives the mail that the rules let pass.
    MailList BuildReceiveList(ListKind kind);
    bool ReceiveByHand(const Path& mail, const std::optional<Redirection>& redirection);
    bool Delete(const Path& mail);
    /// Writes the mail as a note to `target`, to be looked at.
    bool StageNote(const Path& mail, const Path& target);

private:
    struct Fetched;
    enum class Outcome { Waits, Gone, Failed };

    MailRow RowOf(const Fetched& mail) const;
    void RemoveLeftovers() const;
    bool IsTakenIn(const Path& mail) const;
    Outcome ReceiveOne(const Fetched& mail);
    bool Receive(const Fetched& mail, const std::optional<Redirection>& redirection,
                 const std::optional<Sjis>& recordMark);
    bool WriteNote(const Fetched& mail, const Path& target) const;
    bool WriteSet(const Fetched& mail, const ReceivedRecord& record);
    bool CopyWithHeader(const Fetched& mail, const Sjis& mark) const;
    bool MoveToRecords(const Fetched& mail, const Sjis& mark) const;
    bool IsSetOnDisk() const;
    bool RemoveMail(const Path& mail) const;
    Result<Bytes> Read(const Path& mail) const;
    Path RecordCopyOf(const Path& mail) const;
    Path TitleFileOf(const Path& mail) const;

    const Transfer& m_transfer;
    SpoolNumbers m_numbers;
};

}  // namespace kuralim::gateway
