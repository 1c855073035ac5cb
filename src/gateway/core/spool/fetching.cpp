#include "gateway/core/spool/fetching.h"

#include <map>
#include <memory>
#include <set>

#include "base/file.h"
#include "base/files.h"
#include "base/format.h"
#include "base/sha256.h"
#include "gateway/core/mail/charsets.h"
#include "gateway/core/mail/incoming_mail.h"
#include "gateway/core/provider/pop3_client.h"
#include "gateway/core/spool/spool_numbers.h"
#include "gateway/core/spool/taken_mail.h"

namespace kuralim::gateway {
namespace {

constexpr std::size_t kWriteSize = 256 * 1024;
/// Mails stored before they are synced together and then deleted: syncs at once take hardly longer than one.
constexpr std::size_t kSyncedAtOnce = 32;
constexpr std::uint64_t kLargestBatch = 64 * 1024 * 1024;
/// Longer than a header line may be: such an id is no id, or every mail would carry it into POSTMAN.UID.
constexpr std::size_t kLongestMessageId = 998;
/// Of a header, for its digest: beyond it, a header says nothing more about which mail it is.
constexpr std::size_t kLongestHeader = 256 * 1024;

/// What a mail is known by, from its lines as they pass by: its Message-ID, also where it is folded onto the next
/// line, or where it has none, a digest of its header, the same from TOP as from RETR and from the stored file.
class IdentityReader {
public:
    void Read(std::string_view line) {
        if (m_isBodyReached) {
            return;
        }
        m_isBodyReached = line == "\r\n";
        if (m_isBodyReached) {
            return;
        }
        m_header.append(line.substr(0, kLongestHeader - std::min(m_header.size(), kLongestHeader)));
        const Sjis text = Sjis::FromBytes(line);
        const bool continues = line.starts_with(' ') || line.starts_with('\t');
        if (m_isReading && continues) {
            m_value += text.Trimmed().Left(kLongestMessageId + 1 - std::min(m_value.size(), kLongestMessageId + 1));
        } else if (m_isReading = m_value.empty() && !continues && text.StartsWithNoCase("Message-ID:"); m_isReading) {
            m_value = text.After(":").Trimmed().Left(kLongestMessageId + 1);
        }
    }
    /// Empty for a mail without a header, and where memory runs out.
    Sjis Value() const {
        if (!m_value.empty() && m_value.size() <= kLongestMessageId) {
            return WithoutControlBytes(m_value);
        }
        if (m_header.empty()) {
            return {};
        }
        // Half of the digest is plenty to tell one mail of a mailbox from another. No Message-ID has this form.
        const Result<Digest> digest = Sha256(AsBytes(m_header));
        if (!digest) {
            return {};
        }
        Sjis text = "header:";
        for (std::size_t i = 0; i < digest->size() / 2; ++i) {
            text += Format("%02X", static_cast<int>((*digest)[i]));
        }
        return text;
    }

private:
    Sjis m_value;
    std::string m_header;
    bool m_isReading = false;
    bool m_isBodyReached = false;
};

class Pop3Session {
public:
    explicit Pop3Session(const Transfer& transfer)
        : m_transfer(transfer),
          m_account(transfer.settings.account.WithTlsLearned(transfer.settings.paths.systemFile)),
          m_client(m_account, transfer.log),
          m_numbers(transfer) {}

    bool Run(bool fetches) {
        if (!Greet()) {
            return false;
        }
        const bool done = LogIn() && (!fetches || Pop3RetrieveAll());
        if (m_client.Connection().IsBroken()) {
            m_transfer.log.WriteTransferLog(kNotConnected);
            m_transfer.Complain(kNotConnected);
        } else if (Pop3Client::IsOk(m_client.Pop3Quit()) && !m_deleted.empty()) {
            // Gone from the server for certain: a mail like one of them that comes later is another, sent again.
            Taken().Forget(m_deleted).Ignore();
        }
        if (!m_leftForSize.empty()) {
            TellLeftForSize();
        }
        return done && !m_client.Connection().IsBroken();
    }

private:
    static constexpr char kNotConnected[] = "ＰＯＰ３サーバに接続されていません。";

    void Log(const Sjis& text) const { m_client.Connection().Log(text); }

    bool Greet() {
        if (m_client.Pop3Connect() == LineConnection::Opening::NoSocket) {
            m_transfer.Complain("ＰＯＰ３サーバに対するソケットが作成できませんでした。\n" +
                                m_client.Connection().Unreached());
            return false;
        }
        m_client.Pop3ReadLine();
        m_client.Pop3Secure();
        if (m_client.Connection().IsTlsRefused()) {
            m_transfer.Complain("ＰＯＰ３サーバとの通信を暗号化できませんでした。\n" +
                                m_client.Connection().TlsRefusal());
            return false;
        }
        if (m_client.Connection().IsBroken()) {
            m_transfer.Complain("ＰＯＰ３サーバに接続できませんでした。\n" + m_client.Connection().Unreached());
            return false;
        }
        if (m_client.Connection().IsTls() && !m_account.pop3NeedsTls) {
            m_transfer.RememberTls(MailServer::Pop3);
        }
        return true;
    }

    bool LogIn() {
        const Sjis& user = m_transfer.settings.account.user;
        if (Pop3Client::IsRefusal(m_client.Pop3User())) {
            m_transfer.Complain(Format("ユーザ名%sを認識できませんでした。\nユーザ名を確認してください。", user));
            Log("ﾕｰｻﾞ名を認識できませんでした。");
            return false;
        }
        if (!m_client.Connection().IsBroken() && Pop3Client::IsRefusal(m_client.Pop3Pass())) {
            m_transfer.Complain(Format(
                "ユーザ名%sの\nパスワードを認識できませんでした。\nユーザ名とパスワードを確認してください。", user));
            Log("ﾊﾟｽﾜｰﾄﾞを認識できませんでした。");
            return false;
        }
        return true;
    }

    /// A server may refuse DELE, or the line may drop before QUIT, and the mail is there again next time: what was
    /// taken is remembered, and is deleted again instead of being stored again. Only when it is certainly the same
    /// mail, though: some servers give a new mail the id of one deleted before, or one id to several mails.
    bool Pop3RetrieveAll() {
        TakenMail taken = Taken();
        m_waiting = WaitingMail();
        const bool fetched = RetrieveEach(taken);
        // Also where the line broke: what is stored is remembered, and deleted unread next time.
        const bool isEachStored = SettleBatch(taken) && !m_storingFailed;
        // The server deletes only at QUIT, so every mail deleted must be on the disk by then.
        const bool isSynced = m_stored.empty() || SyncFolder(m_transfer.settings.FetchedFolder());
        if (!isEachStored || !isSynced) {
            m_transfer.Complain("NMLファイルが作成できません。");
            // What could not be stored stays with the provider, and all of it where the folder may not hold it.
            m_client.Pop3Reset();
            m_deleted.clear();
            for (const int number : isSynced ? std::exchange(m_stored, {}) : std::vector<int>()) {
                Delete(number, m_keyOf[number]);
            }
            return false;
        }
        if (fetched && m_isListedWhole) {
            taken.KeepOnly(m_present).Ignore();
        }
        return fetched;
    }

    /// RETR for each message in turn, and DELE for a batch of them once they are on the disk; false when the line broke
    /// or a mail could not be stored.
    bool RetrieveEach(TakenMail& taken) {
        m_count = m_client.Pop3Stat();
        const std::map<int, Sjis> uids = UniqueIds();
        const std::map<int, std::uint64_t> sizes =
            m_count > 0 ? m_client.Pop3List(static_cast<std::size_t>(m_count)).value_or(std::map<int, std::uint64_t>())
                        : std::map<int, std::uint64_t>();
        for (m_number = 1; m_number <= m_count && !m_client.Connection().IsBroken(); ++m_number) {
            m_transfer.watcher.ShowProgress(Format("受信中です。(%d/%d)", m_number, m_count));
            const auto uid = uids.find(m_number);
            const Sjis key = uid != uids.end() ? TakenMail::ByUid(uid->second) : Sjis();
            const auto size = sizes.find(m_number);
            const Listed listed{key, size != sizes.end() ? size->second : 0};
            if (IsTakenAlready(taken, listed)) {
                m_accounted.insert(key);
                m_present.insert(key);
                Delete(m_number, key);
                continue;
            }
            // Fetching it would break the connection and hold back every mail behind it.
            if (listed.size > Pop3Client::kLargestMail) {
                m_present.insert(key);
                m_transfer.log.WriteNotice(Format("POP3:%d受信ｻｲｽﾞ超過", m_number));
                m_leftForSize.push_back(Describe(m_number));
                continue;
            }
            const Sjis reply = m_client.Connection().IsBroken() ? Sjis() : m_client.Pop3Retrieve(m_number);
            if (Pop3Client::IsRefusal(reply)) {
                m_isListedWhole = false;
                continue;
            }
            const Path file = m_numbers.NewSpoolName();
            const std::optional<Stored> stored = m_client.Connection().IsBroken()
                                                     ? std::nullopt
                                                     : Store(file, reply.After(" ").ToInt64(), listed, taken);
            if (!stored) {
                return false;
            }
            m_present.insert(stored->key);
            if (stored->isSettled) {
                Delete(m_number, stored->key);
                Log(Format("%d受信済み", m_number));
            } else if ((m_batch.size() >= kSyncedAtOnce || m_batchSize >= kLargestBatch) && !SettleBatch(taken)) {
                return false;
            }
        }
        return !m_client.Connection().IsBroken();
    }

    /// A mail stored and not yet on the disk for certain, whose DELE waits until it is.
    struct Unsettled {
        int number = 0;
        Path file;
        File opened;
        Sjis key;
        std::uint64_t listedSize = 0;
        Sjis messageId;
        bool isNew = true;  ///< False for one that a killed run stored.
    };

    /// Syncs the batch, remembers it and only then deletes it. False when it could not be put on the disk.
    bool SettleBatch(TakenMail& taken) {
        std::vector<Unsettled> batch = std::exchange(m_batch, {});
        m_batchSize = 0;
        if (batch.empty()) {
            return true;
        }
        std::vector<File> files;
        for (Unsettled& mail : batch) {
            files.push_back(std::move(mail.opened));
        }
        if (!SyncFiles(files) || !SyncFolder(m_transfer.settings.FetchedFolder())) {
            // The server keeps them all, and would give them again.
            for (const Unsettled& mail : batch) {
                if (mail.isNew) {
                    RemoveFile(mail.file).Ignore();
                }
            }
            m_storingFailed = true;
            return false;
        }
        std::vector<TakenMail::Remembered> remembered;
        for (const Unsettled& mail : batch) {
            remembered.push_back({mail.key, mail.listedSize, mail.messageId});
        }
        // Should this fail, the mails are at worst stored once more, if the server keeps them.
        taken.Remember(remembered).Ignore();
        for (const Unsettled& mail : batch) {
            Delete(mail.number, mail.key);
            Log(mail.isNew ? Format("%s受信", mail.file) : Format("%d受信済み", mail.number));
        }
        return true;
    }

    TakenMail Taken() const {
        const MailAccount& account = m_transfer.settings.account;
        return TakenMail(m_transfer.settings.spoolPath / "POSTMAN.UID", account.user + "@" + account.pop3Host);
    }

    /// For a mail on the disk. One that the server agrees to delete is forgotten once it has answered QUIT.
    void Delete(int number, const Sjis& key) {
        m_stored.push_back(number);
        m_keyOf[number] = key;
        if (!m_client.Connection().IsBroken() && Pop3Client::IsOk(m_client.Pop3Delete(number))) {
            m_deleted.insert(key);
        }
    }

    /// The sender and subject of a mail left with the server, from its header alone.
    Sjis Describe(int number) {
        constexpr std::size_t kLongestHeader = 64 * 1024;
        std::string header;
        if (!Pop3Client::IsOk(m_client.Pop3Top(number)) || !m_client.ReadMessage([&](std::string_view line) {
                header += line.substr(0, kLongestHeader - std::min(header.size(), kLongestHeader));
            })) {
            return {};
        }
        const MailHeader read = ParseMailHeader(MimePart(header), m_transfer.clock.LocalNow());
        return Format("『%s』 %s", read.subject, read.from.address);
    }

    void TellLeftForSize() const {
        constexpr std::size_t kMostNamed = 5;
        Sjis text =
            Format("６４ＭＢを超えるメールが%d通あり、受信できませんでした。\nプロバイダのサーバに残っています。",
                   static_cast<int>(m_leftForSize.size()));
        for (std::size_t i = 0; i < std::min(m_leftForSize.size(), kMostNamed); ++i) {
            text += m_leftForSize[i].empty() ? Sjis() : "\n" + m_leftForSize[i];
        }
        m_transfer.Complain(text);
    }

    /// The ids that the server gives one mail each. One that it gives several says nothing of any of them.
    std::map<int, Sjis> UniqueIds() {
        std::map<int, Sjis> uids =
            m_count > 0 ? m_client.Pop3Uidl(static_cast<std::size_t>(m_count)).value_or(std::map<int, Sjis>())
                        : std::map<int, Sjis>();
        std::map<Sjis, int> uses;
        for (const auto& [number, uid] : uids) {
            ++uses[uid];
        }
        std::erase_if(uids, [&](const auto& entry) { return uses[entry.second] > 1; });
        return uids;
    }

    /// A message as the listings give it.
    struct Listed {
        Sjis uidKey;             ///< Empty where the server gives no unique id.
        std::uint64_t size = 0;  ///< 0 where the server does not say.
    };

    /// Asks for the header alone, to compare its Message-ID.
    bool IsTakenAlready(const TakenMail& taken, const Listed& listed) {
        if (!taken.Has(listed.uidKey) || listed.size == 0 || !Pop3Client::IsOk(m_client.Pop3Top(m_number))) {
            return false;
        }
        IdentityReader messageId;
        return m_client.ReadMessage([&](std::string_view line) { messageId.Read(line); }) &&
               taken.IsSame(listed.uidKey, listed.size, messageId.Value());
    }

    /// The mails stored before and not yet taken in, by Message-ID and size: a gateway killed just after it stored one
    /// may not have remembered it.
    std::map<Sjis, Path> WaitingMail() const {
        std::map<Sjis, Path> keys;
        for (const FileInfo& file : ListFiles(m_transfer.settings.FetchedFolder(), "*.NML")) {
            const Result<Bytes> head = ReadFile(file.path, kWriteSize);
            std::string_view rest = head ? AsChars(*head) : std::string_view();
            IdentityReader messageId;
            while (!rest.empty()) {
                const std::size_t end = std::min(rest.find('\n'), rest.size() - 1);
                messageId.Read(rest.substr(0, end + 1));
                rest.remove_prefix(end + 1);
            }
            keys.emplace(TakenMail::ByMessageId(messageId.Value(), file.size), file.path);
        }
        return keys;
    }

    struct Stored {
        Sjis key;                ///< By which the mail is remembered.
        bool isSettled = false;  ///< Where it had been taken before, and is not stored again.
    };

    /// Reads the message to its end even when the disk has failed, so that QUIT still deletes the earlier ones.
    /// Nothing after a failure. A new mail joins the batch.
    std::optional<Stored> Store(const Path& path, std::int64_t announcedSize, const Listed& listed, TakenMail& taken) {
        auto file = std::make_unique<FileReplacement>(path);
        std::string unwritten;
        const auto write = [&] {
            if (m_transfer.log.IsDetailed()) {
                m_transfer.log.WriteBare(Sjis::FromBytes(unwritten));
            }
            file->Write(AsBytes(unwritten)).Ignore();
            unwritten.clear();
        };
        IdentityReader messageId;
        const bool whole = m_client.ReadMessage([&](std::string_view line) {
            LogMessageId(line);
            messageId.Read(line);
            unwritten += line;
            if (unwritten.size() >= kWriteSize) {
                write();
                ShowShare(file->Size(), announcedSize);
            }
        });
        write();
        if (!whole) {
            Log(Format("%s受信ｴﾗｰ", path));
            return std::nullopt;
        }
        const Sjis byMessageId = TakenMail::ByMessageId(messageId.Value(), file->Size());
        const Sjis key = listed.uidKey.empty() ? byMessageId : listed.uidKey;
        // Also where the server has only now begun to give ids.
        if (taken.IsSame(listed.uidKey, listed.size, messageId.Value()) || taken.Has(byMessageId)) {
            m_accounted.insert(key);
            return Stored{key, true};
        }
        // Not one that an earlier mail of this listing was already known as.
        if (const std::optional<Sjis> former =
                listed.uidKey.empty() ? std::nullopt
                                      : taken.TakenUnderAnyId(listed.size, messageId.Value(), m_accounted)) {
            m_accounted.insert({*former, key});
            // Under its new id, so that the next exchange knows it by its header alone.
            taken.Remember(key, listed.size, messageId.Value()).Ignore();
            return Stored{key, true};
        }
        m_accounted.insert(key);
        const std::uint64_t listedSize = listed.uidKey.empty() ? 0 : listed.size;
        // A killed run may have left it unsynced.
        if (const auto waiting = byMessageId.empty() ? m_waiting.end() : m_waiting.find(byMessageId);
            waiting != m_waiting.end()) {
            Result<File> opened = File::Open(waiting->second);
            if (!opened) {
                m_storingFailed = true;
                return std::nullopt;
            }
            m_batch.push_back(
                {m_number, waiting->second, std::move(*opened), key, listedSize, messageId.Value(), false});
            return Stored{key};
        }
        Result<File> committed = file->CommitAsNewUnsyncedOpen(path);
        if (!committed) {
            m_storingFailed = true;
            return std::nullopt;
        }
        m_batchSize += file->Size();
        m_batch.push_back({m_number, path, std::move(*committed), key, listedSize, messageId.Value()});
        return Stored{key};
    }

    void LogMessageId(std::string_view line) const {
        constexpr std::string_view kLabel = "Message-Id:";
        const bool isId = line.size() > kLabel.size() && line[kLabel.size() - 1] == ':' &&
                          Sjis::FromBytes(line).StartsWithNoCase(Sjis::FromBytes(kLabel));
        if (isId && !m_transfer.log.IsDetailed()) {
            m_transfer.log.WriteTransferLog(Sjis::FromBytes(line).TrimmedRight());
        }
    }

    void ShowShare(std::uint64_t stored, std::int64_t announcedSize) const {
        if (announcedSize > 0) {
            const std::uint64_t percent = std::min<std::uint64_t>(stored * 100 / announcedSize, 100);
            m_transfer.watcher.ShowProgress(Format("受信中です。 %3d%% (%d/%d)", percent, m_number, m_count));
        }
    }

    const Transfer& m_transfer;
    const MailAccount m_account;
    Pop3Client m_client;
    SpoolNumbers m_numbers;
    int m_number = 0;
    int m_count = 0;
    std::set<Sjis> m_present;
    /// The remembered keys that a mail of this listing has turned out to be.
    std::set<Sjis> m_accounted;
    std::map<Sjis, Path> m_waiting;
    bool m_isListedWhole = true;
    /// What the teacher is told of each mail that is too large to fetch.
    std::vector<Sjis> m_leftForSize;
    std::vector<Unsettled> m_batch;
    std::uint64_t m_batchSize = 0;
    /// Those on the disk, stored now or before, with the keys they are remembered by.
    std::vector<int> m_stored;
    std::map<int, Sjis> m_keyOf;
    /// The keys of those that the server agreed to delete.
    std::set<Sjis> m_deleted;
    bool m_storingFailed = false;
};

}  // namespace

bool FetchMail(const Transfer& transfer) {
    const std::optional<FileLock> lock = transfer.LockSpool();
    MakeFolders(transfer.settings.FetchedFolder()).Ignore();
    return lock && Pop3Session(transfer).Run(true);
}

bool LogInBeforeSending(const Transfer& transfer) {
    return Pop3Session(transfer).Run(false);
}

}  // namespace kuralim::gateway
