#include "kit/mail_provider.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "base/files.h"
#include "base/format.h"
#include "base/socket.h"
#include "formats/password.h"
#include "kit/waiting.h"

namespace kuralim::kit {
namespace {

constexpr char kDovecotSettings[] = R"(
base_dir = ROOT/run
state_dir = ROOT/state
log_path = ROOT/output
protocols = pop3
listen = 127.0.0.1
ssl = no
auth_failure_delay = 0
first_valid_uid = 1
mail_location = maildir:ROOT/mail
passdb {
  driver = passwd-file
  args = ROOT/passwords
}
userdb {
  driver = static
  args = uid=USER gid=GROUP home=ROOT/mail
}
service pop3-login {
  chroot =
  inet_listener pop3 {
    port = PORT
  }
  inet_listener pop3s {
    IMPLICIT
  }
}
service anvil {
  chroot =
  unix_listener anvil-auth-penalty {
    mode = 0
  }
}
)";
constexpr char kDovecotWithoutRoot[] =
    "default_internal_user = USER\ndefault_login_user = USER\ndefault_internal_group = GROUP\n";

/// Starts a server that ends with this process however it ends: a test that dies (a sanitizer's report, a crash)
/// runs no destructor, and its servers would otherwise stay.
Process StartServer(const Path& program, std::vector<std::string> arguments, const Path& output) {
    arguments.insert(arguments.begin(), {"--pdeathsig", "KILL", "--", program.Native()});
    return *Process::Start("/usr/bin/setpriv", arguments, {.output = output, .killOnDestruction = true});
}

Process StartTool(std::vector<std::string> arguments, const Path& output) {
    arguments.insert(arguments.begin(), (SourceFolder() / "tests/kit/mail_tool.py").Native());
    // Debian's own Python has aiosmtpd; another may come first on PATH.
    return StartServer("/usr/bin/python3", arguments, output);
}

std::string OutputIn(const Path& file) {
    return std::string(AsChars(ReadFile(file).ValueOr({})));
}

void AwaitServer(Process& server, std::uint16_t port, const Path& output, const std::string& address = "127.0.0.1") {
    if (!WaitUntil([&] { return !server.IsRunning() || Socket::Connect(Sjis::FromUtf8(address), port); }) ||
        !server.IsRunning()) {
        throw std::runtime_error("a mail server did not start: " + OutputIn(output));
    }
}

}  // namespace

MailProvider::MailProvider(bool requiresAuth, const std::optional<Tls>& tls) {
    MakeFolders(m_folder / "accepted").Ignore();
    std::vector<std::string> smtp = {"smtp", std::to_string(m_smtpPort.Number()), (m_folder / "accepted").Native(),
                                     requiresAuth ? std::string(kUser) + ":" + kPassword : ""};
    if (tls) {
        smtp.insert(smtp.end(), {tls->server.certificate.Native(), tls->server.key.Native(), tls->implicitAddress});
    }
    m_smtp = StartTool(smtp, m_folder / "output");
    StartPop3(tls);
    AwaitServer(*m_pop3, m_pop3Port.Number(), m_folder / "output");
    AwaitServer(*m_smtp, m_smtpPort.Number(), m_folder / "output");
    if (tls && !tls->implicitAddress.empty()) {
        AwaitServer(*m_pop3, 995, m_folder / "output", tls->implicitAddress);
        AwaitServer(*m_smtp, 465, m_folder / "output", tls->implicitAddress);
    }
}

MailProvider::~MailProvider() {
    // Dovecot ends its own children, if it is given the chance.
    m_pop3->Terminate();
    m_pop3->WaitFor(std::chrono::milliseconds(200));
}

void MailProvider::StartPop3(const std::optional<Tls>& tls) {
    const bool isRoot = geteuid() == 0;
    const passwd* owner = isRoot ? getpwnam("nobody") : getpwuid(geteuid());
    chmod(m_folder.Root().Native().c_str(), 0755);
    for (const Path& folder : {Path("mail"), Path("mail/new"), Path("mail/cur"), Path("mail/tmp")}) {
        if (!MakeFolder(m_folder / folder) ||
            chown((m_folder / folder).Native().c_str(), owner->pw_uid, owner->pw_gid) != 0) {
            throw std::runtime_error("cannot make the mailbox");
        }
    }
    m_folder.Put("passwords", Format("%s:{PLAIN}%s\n", kUser, kPassword));
    Sjis settings = (isRoot ? Sjis() : Sjis(kDovecotWithoutRoot)) + kDovecotSettings;
    // Dovecot would otherwise listen on 995 wherever it listens.
    Sjis implicit = "port = 0";
    if (tls) {
        settings = settings.Replaced("ssl = no",
                                     Sjis::FromUtf8("ssl = required\nssl_cert = <" + tls->server.certificate.Native() +
                                                    "\nssl_key = <" + tls->server.key.Native()));
        if (!tls->implicitAddress.empty()) {
            implicit = Sjis::FromUtf8("address = " + tls->implicitAddress + "\n    port = 995\n    ssl = yes");
        }
    }
    const Path file =
        m_folder.Put("dovecot.conf", settings.Replaced("IMPLICIT", implicit)
                                         .Replaced("PORT", Sjis::Number(m_pop3Port.Number()))
                                         .Replaced("USER", Sjis::FromUtf8(owner->pw_name))
                                         .Replaced("GROUP", Sjis::FromUtf8(getgrgid(owner->pw_gid)->gr_name))
                                         .Replaced("ROOT", m_folder.Root().Text()));
    m_pop3 = StartServer("/usr/sbin/dovecot", {"-F", "-c", file.Native()}, m_folder / "output");
}

void MailProvider::Configure(const Profile& system) const {
    const Status written = system.Change([this](IniText& ini) {
        ini.Set("Internet", "SMTP", "127.0.0.1");
        ini.Set("Internet", "POP3", "127.0.0.1");
        ini.SetInt("Internet", "SMTPPORT", m_smtpPort.Number());
        ini.SetInt("Internet", "POP3PORT", m_pop3Port.Number());
        ini.Set("Internet", "USER", kUser);
        ini.Set("Internet", "PASS", EncodePassword(kPassword));
    });
    if (!written) {
        throw std::runtime_error("cannot write " + system.FilePath().Utf8());
    }
}

void MailProvider::Deliver(const std::string& mail) {
    m_folder.Put(Format("mail/new/%d.test", 1'000'000'000 + ++m_delivered), AsBytes(mail));
}

std::size_t MailProvider::MailboxCount() const {
    return ListFiles(m_folder / "mail/new").size() + ListFiles(m_folder / "mail/cur").size();
}

std::vector<Path> MailProvider::Accepted() const {
    std::vector<Path> files;
    for (const FileInfo& file : ListFiles(m_folder / "accepted", "*.eml")) {
        files.push_back(file.path);
    }
    return files;
}

CarelessPop3::CarelessPop3(const std::string& ids) {
    MakeFolders(m_folder / "mail").Ignore();
    m_server =
        StartTool({"pop3", std::to_string(m_port.Number()), (m_folder / "mail").Native(), ids}, m_folder / "output");
    AwaitServer(*m_server, m_port.Number(), m_folder / "output");
}

void CarelessPop3::Deliver(const std::string& mail) {
    m_folder.Put(Format("mail/%06d.eml", ++m_delivered), AsBytes(mail));
}

void CarelessPop3::Withdraw(std::size_t position) {
    const std::vector<FileInfo> mails = ListFiles(m_folder / "mail", "*.eml");
    if (position >= 1 && position <= mails.size()) {
        RemoveFile(mails[position - 1].path).Ignore();
    }
}

std::size_t CarelessPop3::MailboxCount() const {
    return ListFiles(m_folder / "mail", "*.eml").size();
}

SilentTlsPop3::SilentTlsPop3(const TestCertificates::Issued& certificate, const std::string& forged) {
    m_server = StartTool({"silent_pop3", std::to_string(m_port.Number()), certificate.certificate.Native(),
                          certificate.key.Native(), forged},
                         m_folder / "output");
    AwaitServer(*m_server, m_port.Number(), m_folder / "output");
}

std::string RunMailTool(const std::vector<std::string>& arguments) {
    const ScratchFolder folder;
    const int exitCode = StartTool(arguments, folder / "output").Wait();
    if (exitCode != 0) {
        throw std::runtime_error("mail_tool.py failed: " + OutputIn(folder / "output"));
    }
    return OutputIn(folder / "output");
}

}  // namespace kuralim::kit
