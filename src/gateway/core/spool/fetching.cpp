#include "gateway/core/spool/fetching.h"

#include "base/file.h"
#include "base/files.h"
#include "base/format.h"
#include "gateway/core/provider/pop3_client.h"
#include "gateway/core/spool/spool_numbers.h"

namespace kuralim::gateway {
namespace {

constexpr std::size_t kWriteSize = 256 * 1024;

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

    bool Pop3RetrieveAll() {
        m_count = m_client.Pop3Stat();
        for (m_number = 1; m_number <= m_count; ++m_number) {
            m_transfer.watcher.ShowProgress(Format("受信中です。(%d/%d)", m_number, m_count));
            const Sjis reply = m_client.Pop3Retrieve(m_number);
            if (Pop3Client::IsRefusal(reply)) {
                continue;
            }
            const Path file = m_numbers.NewSpoolName();
            if (m_client.Connection().IsBroken() || !Store(file, reply.After(" ").ToInt64())) {
                return false;
            }
            m_client.Pop3Delete(m_number);
            Log(Format("%s受信", file));
        }
        return true;
    }

    /// Reads the message to its end even when the disk has failed, so that QUIT still deletes the earlier ones.
    bool Store(const Path& path, std::int64_t announcedSize) {
        FileReplacement file(path);
        std::string unwritten;
        const auto write = [&] {
            if (m_transfer.log.IsDetailed()) {
                m_transfer.log.WriteBare(Sjis::FromBytes(unwritten));
            }
            file.Write(AsBytes(unwritten)).Ignore();
            unwritten.clear();
        };
        const bool whole = m_client.ReadMessage([&](std::string_view line) {
            LogMessageId(line);
            unwritten += line;
            if (unwritten.size() >= kWriteSize) {
                write();
                ShowShare(file.Size(), announcedSize);
            }
        });
        write();
        if (!whole) {
            Log(Format("%s受信ｴﾗｰ", path));
            return false;
        }
        if (!file.CommitAsNew(path) || !SyncFolder(path.Parent())) {
            m_transfer.Complain("NMLファイルが作成できません。");
            return false;
        }
        return true;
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
