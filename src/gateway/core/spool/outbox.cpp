#include "gateway/core/spool/outbox.h"

#include "base/files.h"
#include "base/format.h"
#include "formats/japanese_text.h"
#include "gateway/core/mail/charsets.h"
#include "gateway/core/mail/dates.h"
#include "gateway/core/mail/encodings.h"
#include "gateway/core/spool/fetching.h"
#include "gateway/core/spool/rules.h"

namespace kuralim::gateway {
namespace {

// ENV, the kind of recipient. 0 and 1 are schools that run Kuralim.
constexpr int kOrdinaryRecipient = 2;
constexpr int kRecipientWithoutJapanese = 3;

constexpr char kUnreadableRecord[] = "HDRﾌｧｲﾙがｵｰﾌﾟﾝできません。";
constexpr char kRefusedRecipientMark[] = "自動削除[送信先エラー]";
constexpr char kRefusedContentMark[] = "自動削除[内容エラー]";
constexpr char kSentEntry[] = "SMTP:%s送信";

Sjis ProcessingText(const TaggedRecord& record) {
    const Sjis& mark = record.Get("CHEK");
    switch (mark[0]) {
    case '\0': return "自動送信";
    case kMarkPassed: return Format("%s送信", mark.Mid(1));
    case kMarkDeleted: return Format("%s削除", mark.Mid(1));
    default: return mark;
    }
}

MailRow RowOf(const SpoolSet& set, const TaggedRecord& record) {
    const Sjis& recipient = record.Get("TOXI");
    const bool isPost = record.Get("INET") == SpoolKindText(SpoolKind::BoardPost);
    return {.file = set.Base(),
            .sender = Format("%s %s", record.Get("FRMB"), RemoveBlanks(record.Get("FRMN").Left(10))),
            .address = (isPost ? Format("掲示板:%s", SplitAddress(recipient).address) : recipient).Left(127),
            .subject = SubjectOf(record),
            .dateText = DateText(ParseDateStamp(record.Get("DATE"))),
            .processing = ProcessingText(record)};
}

}  // namespace

MailList Outbox::BuildSendList(ListKind kind) {
    const bool waiting = kind == ListKind::Waiting;
    const std::optional<FileLock> lock = waiting ? m_transfer.LockSpool() : std::nullopt;
    if (waiting && !lock) {
        return {.sound = false};
    }
    const Rules rules(m_transfer.settings);
    m_loggedIn = false;
    if (waiting) {
        FinishFiling();
    }
    MailList list;
    bool isProviderUp = true;
    for (const SpoolSet& set :
         SpoolSet::List(waiting ? m_transfer.settings.SendFolder() : m_transfer.settings.logDir)) {
        const bool hasNote = Exists(set.Note());
        if (!Exists(set.Header()) || (!hasNote && !waiting)) {
            continue;
        }
        const std::optional<Queued> mail =
            ReadSendRecord(set, hasNote ? Sjis(kUnreadableRecord) : Sjis("HDRファイルがオープンできません。"));
        std::optional<Outcome> outcome;
        if (!mail) {
            outcome = Outcome::Unreadable;
        } else if (waiting && isProviderUp &&
                   (hasNote ? rules.IsAutoSend(mail->record) : mail->record.HasTag("TOXI"))) {
            m_transfer.watcher.ShowProgress("ＳＭＴＰサーバ接続中");
            outcome = !LogInOnce() ? Outcome::ProviderFailed
                      : hasNote    ? DeliverOne(*mail, {})
                                   : SmtpSendSystemInfo(*mail);
            m_transfer.watcher.ShowProgress("送信待ちリスト作成中");
        }
        list.sound = list.sound && (!outcome || outcome == Outcome::Sent || outcome == Outcome::SetAside);
        // The rest waits for the next exchange, and the teacher still sees it.
        isProviderUp = isProviderUp && outcome != Outcome::ProviderFailed && outcome != Outcome::SentThenSilent;
        // A note that cannot be converted is listed, so that it can be deleted, and holds up no other.
        const bool isWaiting = !outcome || outcome == Outcome::Unreadable || outcome == Outcome::Deferred ||
                               outcome == Outcome::ProviderFailed;
        if (mail && hasNote && isWaiting && !rules.IsFromTeacher(mail->record)) {
            list.rows.push_back(RowOf(set, mail->record));
        }
    }
    PutInListOrder(list.rows, kind);
    return list;
}

std::optional<std::size_t> Outbox::SendByHand(const std::vector<MailRow>& rows) {
    const std::optional<FileLock> lock = m_transfer.LockSpool();
    m_loggedIn = false;
    if (!lock || !LogInOnce()) {
        return std::nullopt;
    }
    std::size_t sent = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SpoolSet set(rows[i].file);
        const Sjis position = Format("(%d/%d)", i + 1, rows.size());
        m_transfer.watcher.ShowProgress(Format("送信中です。%s\n『%s』", position, rows[i].subject));
        // A gateway on another PC may have dealt with it since the list was built.
        const bool marked =
            Exists(set.Marker()) && SetHeaderTag(set, "CHEK", Sjis::Repeat(kMarkPassed, 1) + m_transfer.operatorMark);
        const std::optional<Queued> mail = marked ? ReadSendRecord(set, kUnreadableRecord) : std::nullopt;
        const Outcome outcome = mail ? DeliverOne(*mail, " " + position) : Outcome::Unreadable;
        sent += outcome == Outcome::Sent || outcome == Outcome::SentThenSilent;
        if (outcome == Outcome::ProviderFailed || outcome == Outcome::SentThenSilent) {
            break;
        }
    }
    return sent;
}

bool Outbox::Delete(const Path& set) const {
    const std::optional<FileLock> lock = m_transfer.LockSpool();
    return lock && MoveToRecords(SpoolSet(set), Sjis::Repeat(kMarkDeleted, 1) + m_transfer.operatorMark);
}

bool Outbox::StageNote(const Path& set, const Path& target) const {
    const Path note = SpoolSet(set).Note();
    if (CopyFile(note, target)) {
        return true;
    }
    if (ReadFile(note, 0)) {
        m_transfer.ComplainCannotWrite(target);
    } else {
        m_transfer.ComplainCannotRead(note);
    }
    return false;
}

std::optional<Outbox::Queued> Outbox::ReadSendRecord(const SpoolSet& set, const Sjis& complaint) const {
    const Result<Sjis> text = set.ReadHeader();
    if (!text) {
        m_transfer.Complain(complaint);
        return std::nullopt;
    }
    return Queued{set, *text, TaggedRecord::From(*text)};
}

bool Outbox::LogInOnce() {
    m_loggedIn = m_loggedIn || !m_transfer.settings.account.popBeforeSmtp || LogInBeforeSending(m_transfer);
    return m_loggedIn;
}

Outbox::Outcome Outbox::DeliverOne(const Queued& mail, const Sjis& positionText) {
    if (IsFiledAsSent(mail)) {
        return Outcome::Sent;
    }
    Delivery delivery = Delivery::Refused;
    if (const std::optional<FileInfo> note = Inspect(mail.set.Note()); !note || note->size > 0) {
        const std::optional<OutgoingMail> message = Compose(mail);
        if (!message) {
            return Outcome::Unreadable;
        }
        delivery = SmtpSessionFor(
            m_transfer, SplitAddress(mail.record.Get("TOXI")).address, *message,
            [&](int percent) {
                m_transfer.watcher.ShowProgress(
                    Format("送信中です。%3d%%%s\n『%s』", percent, positionText, SubjectOf(mail.record)));
            },
            [&] { FileAsSent(mail.set); });
    }
    switch (delivery) {
    case Delivery::Sent: return Outcome::Sent;
    case Delivery::SentThenSilent: return Outcome::SentThenSilent;
    case Delivery::Refused:
    case Delivery::RefusedContent:
        return MoveToRecords(mail.set,
                             delivery == Delivery::Refused ? Sjis(kRefusedRecipientMark) : Sjis(kRefusedContentMark))
                   ? Outcome::SetAside
                   : Outcome::Unreadable;
    case Delivery::Deferred: return Outcome::Deferred;
    case Delivery::Failed: break;
    }
    return Outcome::ProviderFailed;
}

Outbox::Outcome Outbox::SmtpSendSystemInfo(const Queued& mail) {
    const Sjis recipient = SplitAddress(mail.record.Get("TOXI")).address;
    const Envelope envelope{.stem = mail.set.Base().Name(),
                            .from = m_transfer.settings.account.address,
                            .date = m_transfer.clock.LocalNow(),
                            .to = recipient,
                            .subject = "システム管理情報"};
    const OutgoingMail message = ComposeSystemInfo(envelope, mail.text.View(), m_transfer.settings.systemInfoUrl);
    const auto remove = [&] {
        if (!mail.set.Remove()) {
            m_transfer.ComplainCannotWrite(mail.set.Marker());
        }
    };
    const Delivery delivery = SmtpSessionFor(
        m_transfer, recipient, message, [](int) {},
        [&] {
            m_transfer.log.WriteTransferLog(Format(kSentEntry, mail.set.Header()));
            remove();
        });
    switch (delivery) {
    case Delivery::Sent: return Outcome::Sent;
    case Delivery::SentThenSilent: return Outcome::SentThenSilent;
    case Delivery::Refused:
    case Delivery::RefusedContent: remove(); return Outcome::SetAside;
    case Delivery::Deferred: return Outcome::Deferred;
    case Delivery::Failed: break;
    }
    return Outcome::ProviderFailed;
}

Envelope Outbox::EnvelopeOf(const Queued& mail) const {
    const GatewaySettings& settings = m_transfer.settings;
    const TaggedRecord& record = mail.record;
    Address from{.address = settings.account.address};
    Address to = SplitAddress(WithoutControlBytes(record.Get("TOXI")));
    if (record.Number("ENV") == kRecipientWithoutJapanese) {
        from.name = record.Get("FRMB") + " " + settings.schoolNameEng;
        to.name.clear();
    } else {
        from.name = MakeFromLine(record.Get("FRMB"), record.Get("FRMN"), record.Get("SCLP"), record.Get("SCLN"),
                                 settings.nameMode);
        to.name = EncodeNameB(to.name);
    }
    return {.stem = mail.set.Base().Name(),
            .messageId = record.Get("MSGI"),
            .from = from.Line(),
            .date = m_transfer.clock.LocalNow(),
            .to = to.Line(),
            .subject = SubjectOf(record),
            .inReplyTo = record.Get("IRPY")};
}

std::optional<OutgoingMail> Outbox::Compose(const Queued& mail) const {
    if (mail.record.Number("ENV") < kOrdinaryRecipient) {
        const Result<Bytes> note = ReadFile(mail.set.Note());
        if (!note) {
            m_transfer.Complain("送信ファイルがオープンできません");
            return std::nullopt;
        }
        return ComposeForSchool(EnvelopeOf(mail), mail.text.View(), *note);
    }
    const NoteResult read = ReadNote(NoteReader(mail.set.Note()));
    Result<OutgoingMail> message =
        read.fault == NoteFault::None ? ComposeForAnybody(EnvelopeOf(mail), NoteToText(read.note)) : Status::Damaged();
    if (!message) {
        m_transfer.watcher.Complain("ERR",
                                    read.fault == NoteFault::NotANote ? Sjis("Do Not Note Data Err") : "Read Err");
        return std::nullopt;
    }
    m_transfer.log.WriteTransferLog(Format("SMTP:%sを%sに変換しました。", mail.set.Note(), "テキスト"));
    return std::move(*message);
}

bool Outbox::SetHeaderTag(const SpoolSet& set, Tag tag, const Sjis& value) const {
    TaggedRecord record;
    TaggedRecord::Fault fault;
    record.Parse(set.ReadHeader().ValueOr({}), &fault);
    record.Set(tag, value);
    // Rewriting a damaged record would drop all that lies behind the damage.
    const std::optional<Sjis> text = record.BuildEndingWith({tag});
    if (fault.kind != TaggedRecord::Fault::Kind::None || !text) {
        m_transfer.ComplainCannotRead(set.Header());
        return false;
    }
    if (!ReplaceFile(set.Header(), *text)) {
        m_transfer.ComplainCannotWrite(set.Header());
        return false;
    }
    return true;
}

bool Outbox::MoveToRecords(const SpoolSet& set, const Sjis& mark) const {
    const Path& folder = m_transfer.settings.logDir;
    if (!Exists(set.Marker())) {
        return true;
    }
    if (!set.CopyTo(folder) || !set.Remove()) {
        m_transfer.ComplainCannotWrite(folder / set.Header().Leaf());
        return false;
    }
    SetHeaderTag(SpoolSet(folder / set.Base().Leaf()), "CHEK", mark);
    return true;
}

/// A gateway killed while it filed a sent mail leaves the record copy's marker in the record folder, and the set still
/// queued.
bool Outbox::IsFiledAsSent(const Queued& mail) const {
    const SpoolSet copy(m_transfer.settings.logDir / mail.set.Base().Leaf());
    const Result<Sjis> copied = copy.ReadHeader();
    if (!Exists(copy.Marker()) || (copied && *copied != mail.text)) {
        return false;
    }
    MoveSentToRecords(mail.set);
    return true;
}

void Outbox::FileAsSent(const SpoolSet& set) const {
    MoveSentToRecords(set);
    m_transfer.log.WriteTransferLog(Format(kSentEntry, set.Header()));
    m_transfer.log.WriteTransferLog(Format(kSentEntry, set.Note()));
}

void Outbox::MoveSentToRecords(const SpoolSet& set) const {
    // The marker moves first, in one step: from then on the mail is no longer queued, even if the gateway is killed
    // before the rest follows. It leaves the queue even without a record copy, or it would be sent again at every run.
    const Path& folder = m_transfer.settings.logDir;
    bool recorded = MoveFile(set.Marker(), folder / set.Marker().Leaf()).Ok();
    for (const Path& file : {set.Header(), set.Note()}) {
        recorded = recorded && (!Exists(file) || CopyFile(file, folder / file.Leaf()));
    }
    if (!set.Remove() || !recorded) {
        m_transfer.ComplainCannotWrite(recorded ? set.Marker() : folder / set.Header().Leaf());
    }
}

/// A gateway killed while it filed a sent mail leaves the record and the note in the queue without their marker, which
/// is already in the record folder.
void Outbox::FinishFiling() const {
    for (const FileInfo& header : ListFiles(m_transfer.settings.SendFolder(), "B*.HDR")) {
        const SpoolSet set(header.path.WithExtension(""));
        const SpoolSet copy(m_transfer.settings.logDir / set.Base().Leaf());
        if (Exists(set.Marker()) || !Exists(copy.Marker())) {
            continue;
        }
        const Result<Sjis> copied = copy.ReadHeader();
        if (!copied || *copied == set.ReadHeader().ValueOr({})) {
            MoveSentToRecords(set);
        }
    }
}

}  // namespace kuralim::gateway
