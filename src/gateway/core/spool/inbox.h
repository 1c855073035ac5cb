#pragma once

#include <map>
#include <optional>
#include <set>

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
    /// A mail whose set is written, and waits for the disk before its marker comes and the mail goes.
    struct Settling {
        Path mail;
        SpoolSet set{Path()};
        /// What has to be on the disk before the marker, still open.
        std::vector<File> files;
        std::vector<Path> records;
        Sjis noMarker;
        MailRow row;
    };

    MailRow RowOf(const Fetched& mail, bool readsTitle = true) const;
    void RemoveLeftovers() const;
    bool IsTakenIn(const Path& mail) const;
    Outcome ReceiveOne(const Fetched& mail);
    bool Receive(const Fetched& mail, const std::optional<Redirection>& redirection,
                 const std::optional<Sjis>& recordMark);
    /// The rows of the mails that could not be settled, which go on waiting.
    std::vector<MailRow> Settle();
    void SettleInto(MailList& list);
    /// Where `intoSet` is given, the note is made new there and left open in it.
    bool WriteNote(const Fetched& mail, const Path& target, File* intoSet = nullptr) const;
    bool WriteSet(const Fetched& mail, const ReceivedRecord& record, Settling& settling);
    bool CopyWithHeader(const Fetched& mail, const Sjis& mark, bool synced = true) const;
    bool MoveToRecords(const Fetched& mail, const Sjis& mark) const;
    bool IsSetOnDisk() const;
    bool RemoveMail(const Path& mail) const;
    Result<Bytes> Read(const Path& mail) const;
    Path RecordCopyOf(const Path& mail) const;
    Path TitleFileOf(const Path& mail) const;

    /// A note of the mails being settled together; the last one is open for their lines.
    struct BatchNote {
        Path path;
        File file;
        bool isBroken = false;  ///< A line failed, and may have been left without its end.
    };
    /// What a note says of one mail.
    struct Noted {
        Path note;
        Sjis set;
    };

    std::map<Sjis, Noted> ReadIntakeNotes() const;
    /// Takes the lines of `mails` out of `note`, and the note away once it names none.
    Status Unname(const Path& note, const std::set<Sjis>& mails) const;
    Status NoteIntake(const Path& mail, const SpoolSet& set);

    const Transfer& m_transfer;
    SpoolNumbers m_numbers;
    std::vector<Settling> m_settling;
    std::vector<BatchNote> m_batchNotes;
    /// While the waiting list is built: what the notes that killed gateways left say, by the mails' names in upper
    /// case.
    std::optional<std::map<Sjis, Noted>> m_intakeNotes;
};

}  // namespace kuralim::gateway
