#include "gateway/core/spool/inbox.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "base/file.h"
#include "base/files.h"
#include "base/format.h"
#include "formats/note/writer.h"
#include "gateway/core/mail/charsets.h"
#include "gateway/core/mail/dates.h"
#include "gateway/core/mail/encodings.h"
#include "gateway/core/mail/text_to_note.h"
#include "gateway/core/spool/rules.h"

namespace kuralim::gateway {
namespace {

constexpr char kMarkField[] = "X-KRD-Chek";
constexpr char kEmptyAttachmentEntry[] = "POP3:%s添付内容が空のため処理せずLOGに移動";
constexpr char kCreatedEntry[] = "POP3:%s作成";
constexpr std::size_t kLongestHeader = 256 * 1024;
constexpr std::size_t kLongestProcessingText = 63;
constexpr std::size_t kLongestTitle = 255;
constexpr std::size_t kTitleStemSize = 8;
/// Mails whose sets wait for the disk together: syncs at once take hardly longer than one.
constexpr std::size_t kSettledAtOnce = 32;

Status WriteUnsynced(const Path& path, ByteView bytes) {
    FileReplacement file(path);
    return file.Write(bytes) ? file.CommitUnsynced() : file.State();
}

/// Straight into a file that counts only once its set has a marker: one that a killed gateway left half written goes
/// with its set. Fewer files made and removed, where the disk is slowest. The file stays open, to be synced.
Result<File> WriteIntoSet(const Path& path, ByteView bytes, File::Mode mode) {
    Result<File> file = File::Open(path, mode);
    if (const Status written = file ? file->Write(bytes) : file.Error(); !written) {
        return written;
    }
    return file;
}

Sjis ProcessingText(const Sjis& mark) {
    Sjis text = WithoutControlBytes(DecodeWords(mark)).Left(kLongestProcessingText);
    switch (text[0]) {
    case '\0': return "自動受信";
    case kMarkPassed: return Format("%s受信", text.Mid(1));
    case kMarkDeleted: return Format("%s削除", text.Mid(1));
    case kMarkUntitled: return "自動削除";
    default: return text;
    }
}

}  // namespace

struct Inbox::Fetched {
    Fetched(Path file, Bytes bytes, const Clock& clock)
        : path(std::move(file)),
          raw(std::move(bytes)),
          mime(AsChars(raw)),
          header(ParseMailHeader(mime, clock.LocalNow())),
          attached(ClassifyMail(mime)) {}
    Fetched(const Fetched&) = delete;

    bool HasNote() const { return !attached || attached->note; }

    Path path;
    Bytes raw;
    MimePart mime;
    MailHeader header;
    std::optional<AttachedSet> attached;
};

MailList Inbox::BuildReceiveList(ListKind kind) {
    const bool waiting = kind == ListKind::Waiting;
    const std::optional<FileLock> lock = waiting ? m_transfer.LockSpool() : std::nullopt;
    if (waiting && !lock) {
        return {.sound = false};
    }
    const Path folder = waiting ? m_transfer.settings.FetchedFolder() : m_transfer.settings.logDir;
    MakeFolders(m_transfer.settings.FetchedFolder()).Ignore();

    // One listing, rather than a look for each mail's note: there is one only where a gateway was killed.
    m_intakeNotes = waiting ? ReadIntakeNotes() : std::map<Sjis, Inbox::Noted>();
    MailList list;
    for (const FileInfo& file : ListFiles(folder, "*.NML")) {
        Result<Bytes> bytes = ReadFile(file.path, waiting ? SIZE_MAX : kLongestHeader);
        if (!bytes) {
            m_transfer.Complain("NMLファイルがオープンできません。");
            return {.sound = false};
        }
        const Fetched mail(file.path, std::move(*bytes), m_transfer.clock);
        // After one failure the rest would fail the same way, each with a message of its own.
        const Outcome outcome = waiting && list.sound ? ReceiveOne(mail) : Outcome::Waits;
        list.sound = list.sound && outcome != Outcome::Failed;
        if (outcome != Outcome::Gone) {
            list.rows.push_back(RowOf(mail));
        }
        if (m_settling.size() >= kSettledAtOnce) {
            SettleInto(list);
        }
    }
    SettleInto(list);
    m_intakeNotes.reset();
    if (waiting) {
        RemoveLeftovers();
    }
    PutInListOrder(list.rows, kind);
    return list;
}

std::map<Sjis, Inbox::Noted> Inbox::ReadIntakeNotes() const {
    std::map<Sjis, Noted> noted;
    for (const FileInfo& note : ListFiles(m_transfer.settings.FetchedFolder(), Sjis("*") + kIntakeExtension)) {
        for (IntakeLine& line : ReadIntakeNote(note.path)) {
            noted[line.mail] = {note.path, std::move(line.set)};
        }
    }
    return noted;
}

/// What a killed gateway left: notes of mails that have all gone, and sets that it had not finished.
void Inbox::RemoveLeftovers() const {
    std::set<Sjis> noted;
    const Path folder = m_transfer.settings.FetchedFolder();
    for (const FileInfo& note : ListFiles(folder, Sjis("*") + kIntakeExtension)) {
        bool isMailLeft = false;
        for (const IntakeLine& line : ReadIntakeNote(note.path)) {
            if (Exists(folder / line.mail)) {
                isMailLeft = true;
                noted.insert(line.set);
            }
        }
        if (!isMailLeft) {
            RemoveFile(note.path).Ignore();
        }
    }
    // Only the gateway writes sets here, and a set that a waiting mail's note names is that mail's to settle.
    for (const FileInfo& header : ListFiles(m_transfer.settings.ReceiveFolder(), "B*.HDR")) {
        const SpoolSet set(header.path.WithExtension(""));
        if (!Exists(set.Marker()) && !noted.contains(set.Base().Name())) {
            set.Remove().Ignore();
        }
    }
}

/// Whether a killed gateway had already made the mail a set; a set that it left half written is removed.
bool Inbox::IsTakenIn(const Path& mail) const {
    const std::map<Sjis, Noted> read = m_intakeNotes ? std::map<Sjis, Noted>() : ReadIntakeNotes();
    const std::map<Sjis, Noted>& notes = m_intakeNotes ? *m_intakeNotes : read;
    const auto noted = notes.find(mail.Name().Upper());
    if (noted == notes.end()) {
        return false;
    }
    const Sjis& stem = noted->second.set;
    if (!stem.StartsWith("B") || !stem.Mid(1).IsDigits()) {
        return false;
    }
    const SpoolSet set(m_transfer.settings.ReceiveFolder() / stem);
    // A set that has been claimed has its header until the server has imported it whole.
    if (Exists(set.Marker()) || !Exists(set.Header())) {
        return true;
    }
    // The note's line goes first: a line that names no set would say that the mail had been imported.
    if (Unname(noted->second.note, {noted->first})) {
        set.Remove().Ignore();
    }
    return false;
}

Status Inbox::Unname(const Path& note, const std::set<Sjis>& mails) const {
    Sjis kept;
    for (const IntakeLine& line : ReadIntakeNote(note)) {
        if (!mails.contains(line.mail)) {
            kept += line.mail + " " + line.set + "\r\n";
        }
    }
    const Status done = kept.empty() ? RemoveFile(note) : ReplaceFile(note, kept);
    return done.IsNotFound() ? Status() : done;
}

Status Inbox::NoteIntake(const Path& mail, const SpoolSet& set) {
    if (m_batchNotes.empty() || m_batchNotes.back().isBroken) {
        const Path note = m_numbers.NewSpoolName().WithExtension(kIntakeExtension).Known();
        Result<File> file = File::Open(note, File::Mode::CreateNew);
        if (!file) {
            m_transfer.ComplainCannotWrite(note);
            return file.Error();
        }
        m_batchNotes.push_back({note, std::move(*file)});
    }
    BatchNote& note = m_batchNotes.back();
    const Status written = note.file.Write(IntakeNoteLine(mail, set).View());
    if (!written) {
        m_transfer.ComplainCannotWrite(note.path);
        // A line left without its end counts for nothing, but no line may follow it: the next mail begins another.
        note.isBroken = true;
    }
    return written;
}

bool Inbox::ReceiveByHand(const Path& mail, const std::optional<Redirection>& redirection) {
    const std::optional<FileLock> lock = m_transfer.LockSpool();
    Result<Bytes> bytes = Read(mail);
    return lock && bytes &&
           Receive(Fetched(mail, std::move(*bytes), m_transfer.clock), redirection,
                   Sjis::Repeat(kMarkPassed, 1) + m_transfer.operatorMark) &&
           Settle().empty();
}

bool Inbox::Delete(const Path& mail) {
    const std::optional<FileLock> lock = m_transfer.LockSpool();
    Result<Bytes> bytes = Read(mail);
    return lock && bytes &&
           MoveToRecords(Fetched(mail, std::move(*bytes), m_transfer.clock),
                         Sjis::Repeat(kMarkDeleted, 1) + m_transfer.operatorMark);
}

bool Inbox::StageNote(const Path& mail, const Path& target) {
    Result<Bytes> bytes = Read(mail);
    if (!bytes) {
        return false;
    }
    const Fetched fetched(mail, std::move(*bytes), m_transfer.clock);
    return fetched.HasNote() && !(fetched.attached && fetched.attached->HasEmptyFile()) && WriteNote(fetched, target);
}

MailRow Inbox::RowOf(const Fetched& mail, bool readsTitle) const {
    const Address& from = mail.header.from;
    const Result<Sjis> title = readsTitle ? ReadText(TitleFileOf(mail.path)) : Result<Sjis>(Status::Error(ENOENT));
    return {.file = mail.path,
            .sender = from.name.empty() ? from.address : from.name,
            .address = from.address,
            .subject = title ? title->Before("\n").TrimmedRight().Left(kLongestTitle) : mail.header.subject,
            .dateText = DateText(mail.header.date),
            .processing = ProcessingText(mail.mime.Field(kMarkField))};
}

Inbox::Outcome Inbox::ReceiveOne(const Fetched& mail) {
    const Rules rules(m_transfer.settings);
    const auto outcomeOf = [](bool done) { return done ? Outcome::Gone : Outcome::Failed; };
    Verdict verdict;
    if (!mail.attached) {
        verdict = rules.IsAutoReceive(mail.header);
    } else if (mail.attached->HasEmptyFile()) {
        return outcomeOf(Receive(mail, std::nullopt, Sjis()));
    } else {
        const TaggedRecord record =
            RecordOfAttachedSet(mail.attached->record, mail.header, {}, m_transfer.settings).tags;
        if (!mail.HasNote() && IsSystemInfo(record)) {
            return outcomeOf(Receive(mail, std::nullopt, std::nullopt));
        }
        verdict = rules.IsAutoReceiveRecord(record);
    }
    switch (verdict.action) {
    case Verdict::Action::Receive:
        return outcomeOf(Receive(mail, std::nullopt, verdict.toTeacher ? std::nullopt : std::optional(Sjis())));
    case Verdict::Action::RefuseUntitled: return outcomeOf(MoveToRecords(mail, Sjis::Repeat(kMarkUntitled, 1)));
    case Verdict::Action::Wait: break;
    }
    return Outcome::Waits;
}

/// Without a mark no record copy is kept; with an empty one the copy is unmarked.
bool Inbox::Receive(const Fetched& mail, const std::optional<Redirection>& redirection,
                    const std::optional<Sjis>& recordMark) {
    if (mail.attached && mail.attached->HasEmptyFile()) {
        m_transfer.log.WriteTransferLog(Format(kEmptyAttachmentEntry, mail.path));
        return MoveToRecords(mail, recordMark.value_or(Sjis()));
    }
    if (IsTakenIn(mail.path)) {
        return IsSetOnDisk() && RemoveMail(mail.path);
    }
    const ReceivedRecord record =
        mail.attached ? RecordOfAttachedSet(mail.attached->record, mail.header, redirection, m_transfer.settings)
                      : RecordOfOrdinaryMail(mail.header, redirection, m_transfer.settings);

    // The set comes last: once its marker is there, the server may take it at any moment. The marker waits until the
    // rest is on the disk, with that of the mails after it.
    const Path titleFile = TitleFileOf(mail.path);
    // A mail that is being received has no title file but the one that this writes, which goes if the mail waits on.
    Settling settling{.mail = mail.path, .row = RowOf(mail, false)};
    bool written = !recordMark || CopyWithHeader(mail, *recordMark, false);
    if (written && recordMark) {
        settling.records.push_back(RecordCopyOf(mail.path));
    }
    if (written && redirection) {
        written = WriteUnsynced(titleFile, record.title.View()).Ok();
        if (written) {
            settling.records.push_back(titleFile);
        } else {
            m_transfer.ComplainCannotWrite(titleFile);
        }
    }
    if (!written || !WriteSet(mail, record, settling)) {
        RemoveFile(RecordCopyOf(mail.path)).Ignore();
        RemoveFile(titleFile).Ignore();
        return false;
    }
    m_settling.push_back(std::move(settling));
    return true;
}

std::vector<MailRow> Inbox::Settle() {
    std::vector<Settling> settling = std::exchange(m_settling, {});
    std::vector<BatchNote> notes = std::exchange(m_batchNotes, {});
    if (settling.empty()) {
        // They name no set that was written whole.
        for (const BatchNote& note : notes) {
            RemoveFile(note.path).Ignore();
        }
        return {};
    }
    const GatewaySettings& settings = m_transfer.settings;
    std::vector<File> files;
    Status synced;
    for (BatchNote& note : notes) {
        files.push_back(std::move(note.file));
    }
    bool hasRecords = false;
    for (Settling& mail : settling) {
        std::move(mail.files.begin(), mail.files.end(), std::back_inserter(files));
        for (const Path& record : mail.records) {
            Result<File> opened = File::Open(record);
            synced = synced ? opened.Error() : synced;
            if (opened) {
                files.push_back(std::move(*opened));
            }
        }
        hasRecords = hasRecords || !mail.records.empty();
    }
    // A power loss may then leave no marker without its set, nor a set without the note that ties it to its mail.
    synced = synced ? SyncFiles(files) : synced;
    for (const Path& folder : {settings.FetchedFolder(), settings.ReceiveFolder()}) {
        synced = synced ? SyncFolder(folder) : synced;
    }
    synced = synced && hasRecords ? SyncFolder(settings.logDir) : synced;
    if (!synced) {
        m_transfer.ComplainCannotWrite(settings.ReceiveFolder());
    }
    std::vector<MailRow> waiting;
    std::vector<const Settling*> marked;
    std::vector<const Settling*> failed;
    for (const Settling& mail : settling) {
        const Status made = synced ? File::Open(mail.set.Marker().Known(), File::Mode::CreateNew).Error() : synced;
        if (made) {
            m_transfer.log.WriteTransferLog(Format(kCreatedEntry, mail.set.Marker()));
            marked.push_back(&mail);
            continue;
        }
        if (synced && waiting.empty()) {
            m_transfer.Complain(mail.noMarker);
        }
        failed.push_back(&mail);
        waiting.push_back(mail.row);
    }
    std::set<Sjis> unmarked;
    for (const Settling* mail : failed) {
        unmarked.insert(mail->mail.Name().Upper());
    }
    bool isUnnamed = true;
    for (const BatchNote& note : notes) {
        isUnnamed = (failed.empty() || Unname(note.path, unmarked)) && isUnnamed;
    }
    for (const Settling* mail : failed) {
        if (isUnnamed) {
            mail->set.Remove().Ignore();
        }
        for (const Path& record : mail->records) {
            RemoveFile(record).Ignore();
        }
    }
    const bool isOnDisk = !marked.empty() && IsSetOnDisk();
    bool isEachGone = isUnnamed;
    for (const Settling* mail : marked) {
        // Where the sets are not known to be on the disk, the note still ties them to their mails.
        if (!isOnDisk || !RemoveMail(mail->mail)) {
            waiting.push_back(mail->row);
            isEachGone = false;
        }
    }
    for (const BatchNote& note : notes) {
        if (isEachGone) {
            RemoveFile(note.path).Ignore();
        }
    }
    return waiting;
}

void Inbox::SettleInto(MailList& list) {
    const std::vector<MailRow> waiting = Settle();
    list.sound = list.sound && waiting.empty();
    list.rows.insert(list.rows.end(), waiting.begin(), waiting.end());
}

/// Before the mail that a set replaces goes: else a power loss could keep the removal and lose the set. Also for a set
/// that a killed gateway wrote. Where it fails, the mail's note still ties the two together.
bool Inbox::IsSetOnDisk() const {
    const Path folder = m_transfer.settings.ReceiveFolder();
    if (!SyncFolder(folder)) {
        m_transfer.ComplainCannotWrite(folder);
        return false;
    }
    return true;
}

bool Inbox::WriteNote(const Fetched& mail, const Path& target, File* intoSet) const {
    const auto write = [&](ByteView bytes) {
        if (!intoSet) {
            return ReplaceFile(target, bytes);
        }
        Result<File> file = WriteIntoSet(target, bytes, File::Mode::CreateNew);
        if (file) {
            *intoSet = std::move(*file);
        }
        return file.Error();
    };
    if (mail.attached && !write(*mail.attached->note)) {
        m_transfer.Complain(Format("[%s]が作成できません。", target));
        return false;
    }
    if (!mail.attached) {
        const Result<Bytes> note =
            EncodeNote(TextToNote(mail.header, WalkMime(mail.mime, m_transfer.settings.acceptedExtensions)));
        if (!note || !write(*note)) {
            m_transfer.watcher.Complain("ERR", "Write Err");
            return false;
        }
    }
    return true;
}

bool Inbox::WriteSet(const Fetched& mail, const ReceivedRecord& record, Settling& settling) {
    Result<ClaimedSet> claimed = m_numbers.ClaimReceiveSet();
    const auto created = [this](const Path& file, bool written, const Sjis& complaint) {
        if (written) {
            m_transfer.log.WriteTransferLog(Format(kCreatedEntry, file));
        } else if (!complaint.empty()) {
            m_transfer.Complain(complaint);
        }
        return written;
    };
    const Sjis noHeader = "HDRファイルが作成できません。";
    if (!claimed) {
        m_transfer.Complain(noHeader);
        return false;
    }
    const SpoolSet& set = claimed->set;
    settling.set = set;
    settling.noMarker =
        mail.attached ? Sjis("Qファイルが作成できません。\n空き容量") : Sjis("Qファイルが作成できません。");
    File written;
    // The note's line comes last, once the set is whole: a set that no line names goes with what a killed run left.
    const bool whole = (!mail.HasNote() || created(set.Note(), WriteNote(mail, set.Note().Known(), &written), {})) &&
                       created(set.Header(), claimed->header.Write(record.Text().View()).Ok(), noHeader) &&
                       NoteIntake(mail.path, set);
    if (!whole) {
        set.Remove().Ignore();
        return false;
    }
    settling.files.push_back(std::move(claimed->header));
    if (written.IsOpen()) {
        settling.files.push_back(std::move(written));
    }
    return true;
}

bool Inbox::CopyWithHeader(const Fetched& mail, const Sjis& mark, bool synced) const {
    FileReplacement copy(RecordCopyOf(mail.path));
    if (!mark.empty()) {
        copy.Write(Format("%s: %s\r\n", kMarkField, mark).View()).Ignore();
    }
    if (!copy.Write(mail.raw) || !(synced ? copy.Commit() : copy.CommitUnsynced())) {
        m_transfer.ComplainCannotWrite(RecordCopyOf(mail.path));
        return false;
    }
    return true;
}

bool Inbox::MoveToRecords(const Fetched& mail, const Sjis& mark) const {
    return CopyWithHeader(mail, mark) && RemoveMail(mail.path);
}

bool Inbox::RemoveMail(const Path& mail) const {
    const bool removed = RemoveFile(mail).Ok();
    if (!removed) {
        m_transfer.ComplainCannotWrite(mail);
        return false;
    }
    return true;
}

Result<Bytes> Inbox::Read(const Path& mail) const {
    Result<Bytes> bytes = ReadFile(mail);
    if (!bytes) {
        m_transfer.Complain(Format("メールファイル\n%s\nがオープンできません。", mail));
    }
    return bytes;
}

Path Inbox::RecordCopyOf(const Path& mail) const {
    return m_transfer.settings.logDir / mail.Leaf();
}

Path Inbox::TitleFileOf(const Path& mail) const {
    return m_transfer.settings.logDir / (mail.Stem().Left(kTitleStemSize) + ".TIT");
}

}  // namespace kuralim::gateway
