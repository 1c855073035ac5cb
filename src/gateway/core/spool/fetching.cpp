#include "gateway/core/spool/fetching.h"

#include <map>
#include <set>

#include "base/file.h"
#include "base/files.h"
#include "base/format.h"
#include "gateway/core/mail/charsets.h"
#include "gateway/core/provider/pop3_client.h"
#include "gateway/core/spool/spool_numbers.h"
#include "gateway/core/spool/taken_mail.h"

namespace kuralim::gateway {
namespace {

constexpr std::size_t kWriteSize = 256 * 1024;

/// The Message-ID of a mail whose lines pass by, also where it is folded onto the next line.
class MessageIdReader {
public:
    void Read(std::string_view line) {
        if (m_isBodyReached) {
            return;
        }
        m_isBodyReached = line == "\r\n";
        const Sjis text = Sjis::FromBytes(line);
        const bool continues = line.starts_with(' ') || line.starts_with('\t');
        if (m_isReading && continues) {
            m_value += text.Trimmed();
        } else if (m_isReading = m_value.empty() && !continues && text.StartsWithNoCase("Message-ID:"); m_isReading) {
            m_value = text.After(":").Trimmed();
        }
    }
    Sjis Value() const { return WithoutControlBytes(m_value); }

private:
    Sjis m_value;
    bool m_isReading = false;
    bool m_isBodyReached = false;
};

class Pop3Session {
public:
    explicit Pop3Session(const Transfer& transfer)
        : m_transfer(transfer), m_client(transfer.settings.account, transfer.log), m_numbers(transfer) {}

    bool Run(bool fetches) {
        if (!Greet()) {
            return false;
        }
        const bool done = LogIn() && (!fetches || Pop3RetrieveAll());
        if (m_client.Connection().IsBroken()) {
            m_transfer.log.WriteTransferLog(kNotConnected);
            m_transfer.Complain(kNotConnected);
            return false;
        }
        m_client.Pop3Quit();
        return done;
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
        if (m_client.Connection().IsBroken()) {
            m_transfer.Complain("ＰＯＰ３サーバに接続できませんでした。\n" + m_client.Connection().Unreached());
            return false;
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
    /// taken is remembered, and is deleted again instead of being stored again.
    bool Pop3RetrieveAll() {
        const MailAccount& account = m_transfer.settings.account;
        TakenMail taken(m_transfer.settings.spoolPath / "POSTMAN.UID", account.user + "@" + account.pop3Host);
        m_count = m_client.Pop3Stat();
        const std::optional<std::map<int, Sjis>> uids = m_count > 0 ? m_client.Pop3Uidl() : std::nullopt;
        std::set<Sjis> present;
        bool isListedWhole = true;
        for (m_number = 1; m_number <= m_count && !m_client.Connection().IsBroken(); ++m_number) {
            m_transfer.watcher.ShowProgress(Format("受信中です。(%d/%d)", m_number, m_count));
            const auto uid = uids ? uids->find(m_number) : std::map<int, Sjis>::const_iterator();
            const Sjis key = uids && uid != uids->end() ? TakenMail::ByUid(uid->second) : Sjis();
            if (taken.Has(key)) {
                present.insert(key);
                m_client.Pop3Delete(m_number);
                continue;
            }
            const Sjis reply = m_client.Pop3Retrieve(m_number);
            if (Pop3Client::IsRefusal(reply)) {
                isListedWhole = false;
                continue;
            }
            const Path file = m_numbers.NewSpoolName();
            const std::optional<Stored> stored =
                m_client.Connection().IsBroken() ? std::nullopt : Store(file, reply.After(" ").ToInt64(), key, taken);
            if (!stored) {
                return false;
            }
            present.insert(stored->key);
            m_client.Pop3Delete(m_number);
            Log(stored->isNew ? Format("%s受信", file) : Format("%d受信済み", m_number));
        }
        if (isListedWhole && !m_client.Connection().IsBroken()) {
            taken.KeepOnly(present).Ignore();
        }
        return !m_client.Connection().IsBroken();
    }

    struct Stored {
        Sjis key;           ///< By which the mail is remembered.
        bool isNew = true;  ///< False where it had been taken before, and is not stored again.
    };

    /// Reads the message to its end even when the disk has failed, so that QUIT still deletes the earlier ones.
    /// `uidKey` is the mail's key where the server gives unique ids. Nothing after a failure.
    std::optional<Stored> Store(const Path& path, std::int64_t announcedSize, const Sjis& uidKey, TakenMail& taken) {
        FileReplacement file(path);
        std::string unwritten;
        const auto write = [&] {
            if (m_transfer.log.IsDetailed()) {
                m_transfer.log.WriteBare(Sjis::FromBytes(unwritten));
            }
            file.Write(AsBytes(unwritten)).Ignore();
            unwritten.clear();
        };
        MessageIdReader messageId;
        const bool whole = m_client.ReadMessage([&](std::string_view line) {
            LogMessageId(line);
            messageId.Read(line);
            unwritten += line;
            if (unwritten.size() >= kWriteSize) {
                write();
                ShowShare(file.Size(), announcedSize);
            }
        });
        write();
        if (!whole) {
            Log(Format("%s受信ｴﾗｰ", path));
            return std::nullopt;
        }
        const Sjis byMessageId = TakenMail::ByMessageId(messageId.Value(), file.Size());
        const Sjis key = uidKey.empty() ? byMessageId : uidKey;
        // Also where the server has only now begun to give ids.
        if (taken.Has(key) || taken.Has(byMessageId)) {
            return Stored{key, false};
        }
        if (!file.CommitAsNew(path) || !SyncFolder(path.Parent())) {
            m_transfer.Complain("NMLファイルが作成できません。");
            return std::nullopt;
        }
        // Should this fail, the mail is at worst stored once more, if the server keeps it.
        taken.Remember(key).Ignore();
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
    Pop3Client m_client;
    SpoolNumbers m_numbers;
    int m_number = 0;
    int m_count = 0;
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
