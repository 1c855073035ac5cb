#include "kit/qt/print_server.h"

#include <cups/cups.h>
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <QImage>
#include <QRegularExpression>

#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#include "base/descriptor.h"
#include "base/files.h"
#include "base/format.h"
#include "kit/qt/pdf_sheets.h"
#include "kit/qt/virtual_desktop.h"
#include "kit/waiting.h"
#include "pictures/qt_text.h"

namespace kuralim::kit {

namespace {

/// Whether a server takes callers at `socket`: cupsd makes the socket's file a moment before it listens there.
bool IsListening(const Path& socket) {
    const Descriptor caller(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.Native().c_str(), sizeof address.sun_path - 1);
    return ::connect(caller.Number(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

/// Whether the server at `socket` answers a request: one that has just been let go on after a freeze takes callers
/// at once, and answers them only once it runs again.
bool Answers(const Path& socket) {
    const Descriptor caller(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.Native().c_str(), sizeof address.sun_path - 1);
    constexpr std::string_view kRequest = "GET / HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n";
    if (::connect(caller.Number(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::send(caller.Number(), kRequest.data(), kRequest.size(), MSG_NOSIGNAL) != std::ssize(kRequest)) {
        return false;
    }
    pollfd answer{.fd = caller.Number(), .events = POLLIN, .revents = 0};
    constexpr int kWaitMs = 200;
    char first = 0;
    return ::poll(&answer, 1, kWaitMs) == 1 && ::recv(caller.Number(), &first, 1, 0) == 1;
}

struct Paper {
    const char* name;
    int width;
    int height;
};
constexpr Paper kA4{"A4", 595, 842};

constexpr Paper kA5{"A5", 420, 595};
constexpr Paper kLetter{"Letter", 612, 792};

Sjis ModelName(bool colour, const Paper& paper) {
    return Format("Classroom %s %s", colour ? Sjis("Colour") : Sjis("Grey"), Sjis::FromUtf8(paper.name));
}

/// The least a driver description needs for CUPS to take it, with one size of paper.
Sjis DriverDescription(bool colour, const Paper& paper = kA4) {
    const Sjis size = Format("[%d %d]", paper.width, paper.height);
    const Sjis area = Format("18 36 %d %d", paper.width - 18, paper.height - 36);
    const Sjis name = Sjis::FromUtf8(paper.name);
    const Sjis model = ModelName(colour, paper);
    return Format(
        "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
        "*LanguageEncoding: ISOLatin1\n*PCFileName: \"KYOSHITU.PPD\"\n*Manufacturer: \"Test\"\n"
        "*Product: \"(%s)\"\n*ModelName: \"%s\"\n*ShortNickName: \"%s\"\n"
        "*NickName: \"%s\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
        "*ColorDevice: %s\n*DefaultColorSpace: %s\n*FileSystem: False\n*Throughput: \"1\"\n"
        "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n*cupsFilter: \"application/pdf 0 -\"\n"
        "*OpenUI *PageSize: PickOne\n*DefaultPageSize: %s\n*PageSize %s: \"<</PageSize%s>>setpagedevice\"\n"
        "*CloseUI: *PageSize\n*OpenUI *PageRegion: PickOne\n*DefaultPageRegion: %s\n"
        "*PageRegion %s: \"<</PageSize%s>>setpagedevice\"\n*CloseUI: *PageRegion\n"
        "*DefaultImageableArea: %s\n*ImageableArea %s: \"%s\"\n"
        "*DefaultPaperDimension: %s\n*PaperDimension %s: \"%d %d\"\n",
        model, model, model, model, colour ? Sjis("True") : Sjis("False"), colour ? Sjis("RGB") : Sjis("Gray"), name,
        name, size, name, name, size, name, name, area, name, name, paper.width, paper.height);
}

/// One of the sample drivers that CUPS ships, compiled once for the whole test program. Their filters need not be
/// installed, and the queues are paused anyway, so the driver is told to take the job's PDF as it comes.
Sjis SampleDriver(const Sjis& file) {
    static const ScratchFolder drivers;
    static const int compiled = [] {
        Result<Process> ppdc =
            Process::Start("ppdc", {"-l", "en", "-d", drivers.Root().Native(), "/usr/share/cups/drv/sample.drv"});
        return ppdc.Ok() ? ppdc->Wait() : -1;
    }();
    EXPECT_EQ(compiled, 0) << "ppdc, of the cups-ppdc package, compiles the sample drivers";
    const Result<Sjis> driver = ReadText(drivers / file);
    EXPECT_TRUE(driver.Ok()) << file;
    return driver.ValueOr({}) + "*cupsFilter: \"application/pdf 0 -\"\n";
}

Sjis Driver(PrintServer::Queue queue) {
    using Queue = PrintServer::Queue;
    switch (queue) {
    case Queue::WithoutDriver: return {};
    case Queue::Colour: return DriverDescription(true);
    case Queue::Grey: return DriverDescription(false);
    case Queue::SampleColour: return SampleDriver("deskjet.ppd");
    case Queue::SampleGrey: return SampleDriver("laserjet.ppd");
    case Queue::Refusing: return SampleDriver("deskjet.ppd");
    case Queue::OnA5: return DriverDescription(true, kA5);
    case Queue::OnLetter: return DriverDescription(true, kLetter);
    case Queue::Guarded: return {};
    case Queue::Class: return {};
    }
    return {};
}

}  // namespace

QString PrintServer::NameOf(Queue queue) {
    switch (queue) {
    case Queue::WithoutDriver: return "kyoshitsu";
    case Queue::Colour: return "kyoshitsu-colour";
    case Queue::Grey: return "kyoshitsu-grey";
    case Queue::SampleColour: return "kyoshitsu-deskjet";
    case Queue::SampleGrey: return "kyoshitsu-laserjet";
    case Queue::Refusing: return "kyoshitsu-refusing";
    case Queue::OnA5: return "kyoshitsu-a5";
    case Queue::OnLetter: return "kyoshitsu-letter";
    case Queue::Guarded: return "kyoshitsu-guarded";
    case Queue::Class: return "kyoshitsu-class";
    }
    return {};
}

QString PrintServer::ModelOf(Queue queue) {
    switch (queue) {
    case Queue::WithoutDriver:
    case Queue::Guarded: return "Local Raw Printer";
    case Queue::Class: return "Local Printer Class";
    case Queue::Colour: return ToQt(ModelName(true, kA4));
    case Queue::Grey: return ToQt(ModelName(false, kA4));
    case Queue::OnA5: return ToQt(ModelName(true, kA5));
    case Queue::OnLetter: return ToQt(ModelName(true, kLetter));
    case Queue::SampleColour:
    case Queue::SampleGrey:
    case Queue::Refusing: return {};
    }
    return {};
}

PrintServer::PrintServer(std::initializer_list<Queue> queues, Default choice) : m_queues(queues), m_default(choice) {
    for (const Queue queue : m_queues) {
        if (queue != Queue::WithoutDriver && queue != Queue::Guarded && queue != Queue::Class) {
            m_folder.Put(Format("ServerRoot/ppd/%s.ppd", ToSjis(NameOf(queue))), Driver(queue));
        }
    }
    Start();
}

void PrintServer::Start() {
    Sjis printers;
    Sjis classes;
    const auto member =
        std::find_if(m_queues.begin(), m_queues.end(), [](Queue queue) { return queue != Queue::Class; });
    for (const Queue queue : m_queues) {
        const bool isDefault = queue == m_queues.front() && m_default == Default::First;
        if (queue == Queue::Class) {
            classes += Format("<%s %s>\nState Stopped\nAccepting Yes\n%s</Class>\n",
                              isDefault ? Sjis("DefaultClass") : Sjis("Class"), ToSjis(NameOf(queue)),
                              member == m_queues.end() ? Sjis() : Format("Printer %s\n", ToSjis(NameOf(*member))));
            continue;
        }
        printers += Format("<%s %s>\nDeviceURI file:///dev/null\nState Stopped\nAccepting %s\n</Printer>\n",
                           isDefault ? Sjis("DefaultPrinter") : Sjis("Printer"), ToSjis(NameOf(queue)),
                           queue == Queue::Refusing ? Sjis("No") : Sjis("Yes"));
    }
    const Sjis root = m_folder.Root().Text();
    Sjis files;
    for (const Sjis& key :
         {Sjis("ServerRoot"), Sjis("RequestRoot"), Sjis("CacheDir"), Sjis("StateDir"), Sjis("Printcap")}) {
        files += Format("%s %s/%s\n", key, root, key);
    }
    // A user of this machine would otherwise log in to a guarded queue by the socket alone.
    files += "ErrorLog stderr\nAccessLog stderr\nPageLog stderr\nFileDevice Yes\nPeerCred Off\n";
    m_folder.Put("ServerRoot/printers.conf", printers);
    m_folder.Put("ServerRoot/classes.conf", classes);
    // Each job's control file is written at once, so that a test can read where the job went.
    Sjis guards;
    for (const Queue queue : m_queues) {
        if (queue == Queue::Guarded) {
            guards += Format("<Location /printers/%s>\nAuthType Basic\nRequire valid-user\n</Location>\n",
                             ToSjis(NameOf(queue)));
        }
    }
    const Path settings = m_folder.Put(
        "ServerRoot/cupsd.conf",
        Format("Listen %s\nBrowsing No\nPreserveJobFiles Yes\nDirtyCleanInterval 0\n%s", Socket(), guards));
    const Path fileSettings = m_folder.Put("ServerRoot/cups-files.conf", files);
    const std::vector<std::string> server = {"/usr/sbin/cupsd", "-f", "-c",
                                             settings.Native(), "-s", fileSettings.Native()};
    if (guards.empty()) {
        m_server = *Process::Start(Path::FromUtf8(server[0]), {server.begin() + 1, server.end()},
                                   {{}, m_folder / "log", true});
    } else {
        // The server checks passwords with the machine's own users, whose passwords no test knows: in a mount
        // namespace of its own, it checks them with the test's rule instead.
        const Path check = m_folder.Put("check-password",
                                        Format("#!/bin/sh\n[ \"$(tr -d '\\000')\" = '%s' ]\n", Sjis(kGuardedPassword)));
        ::chmod(check.Native().c_str(), 0700);
        const Path rules = m_folder.Put(
            "pam-cups", Format("auth required pam_exec.so expose_authtok quiet %s\naccount required pam_permit.so\n"
                               "session required pam_permit.so\n",
                               check));
        std::string command = "mount --bind '" + rules.Native() + "' /etc/pam.d/cups && exec";
        for (const std::string& word : server) {
            command += " '" + word + "'";
        }
        m_server = *Process::Start("unshare", {"-m", "sh", "-c", command}, {{}, m_folder / "log", true});
    }
    EXPECT_TRUE(WaitUntil([this] { return IsListening(Socket()); })) << *ReadText(m_folder / "log");
}

PrintServer::~PrintServer() {
    GoOn();
    m_server.reset();
    // cupsd leaves its certificates' folder read-only, which the removal of the test's folder keeps, as it keeps
    // what is in any read-only folder.
    SetReadOnly(m_folder / "StateDir/certs", false).Ignore();
}

void PrintServer::SaveInstance(Queue queue, const QString& instance, const QString& options, Line line) const {
    m_folder.Put("client/lpoptions",
                 ToSjis(QString("%1 %2/%3 %4\n")
                            .arg(line == Line::Default ? "Default" : "Dest", NameOf(queue), instance, options)));
}

void PrintServer::Stop() {
    // Killed, as a server that fails would end: its socket stays behind and refuses every caller.
    m_server.reset();
}

void PrintServer::Freeze() {
    ::kill(m_server->Id(), SIGSTOP);
}

void PrintServer::GoOn() {
    if (m_server) {
        ::kill(m_server->Id(), SIGCONT);
        EXPECT_TRUE(WaitUntil([this] { return Answers(Socket()); })) << "the server does not answer again";
    }
}

void PrintServer::Remove(Queue queue) {
    Stop();
    std::erase(m_queues, queue);
    RemoveFile(Socket()).Ignore();
    Start();
}

QStringList PrintServer::Sheets(int job, const QString& shots) const {
    const QString file = ToQtPath(m_folder / Format("RequestRoot/d%05d-001", job));
    const QStringList sheets = ReadPdfSheets(file);
    // Only once the job is there, or a job that is still arriving would have no pictures.
    if (const QString folder = qEnvironmentVariable("KURALIM_SHOTS"); !folder.isEmpty() && !sheets.isEmpty()) {
        DrawPdfSheets(file, 80, QString("%1/%2%3").arg(folder, shots).arg(job));
    }
    return sheets;
}

void PrintServer::Use() const {
    qputenv("CUPS_SERVER", ToQtPath(Socket()).toUtf8());
    void* cups = dlopen("libcups.so.2", RTLD_LAZY);
    ASSERT_NE(cups, nullptr);
    const auto forgetServer = reinterpret_cast<decltype(&::cupsSetServer)>(dlsym(cups, "cupsSetServer"));
    ASSERT_NE(forgetServer, nullptr);
    forgetServer(nullptr);
}

QSize PrintServer::PaperOf(int job) const {
    const Bytes document = ReadFile(m_folder / Format("RequestRoot/d%05d-001", job)).ValueOr({});
    const QByteArray bytes(reinterpret_cast<const char*>(document.data()), std::ssize(document));
    const QRegularExpressionMatch box =
        QRegularExpression(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])").match(QString::fromLatin1(bytes));
    return box.hasMatch() ? QSize(qRound(box.captured(1).toDouble()), qRound(box.captured(2).toDouble())) : QSize();
}

bool PrintServer::JobHasAttribute(int job, const QString& attribute) const {
    const Bytes control = ReadFile(m_folder / Format("RequestRoot/c%05d", job)).ValueOr({});
    const std::string_view text(reinterpret_cast<const char*>(control.data()), control.size());
    // The control file holds the job's attributes as the request gave them, each name after its length.
    const QByteArray name = attribute.toLatin1();
    const std::string entry = std::string{char(name.size() >> 8), char(name.size() & 0xFF)} + name.toStdString();
    return text.find(entry) != std::string_view::npos;
}

QString PrintServer::DocumentOf(int job) const {
    const Bytes control = ReadFile(m_folder / Format("RequestRoot/c%05d", job)).ValueOr({});
    const std::string_view text(reinterpret_cast<const char*>(control.data()), control.size());
    // The value follows its name as its length and its bytes.
    constexpr std::string_view kName = "document-name-supplied";
    const std::size_t name = text.find(kName);
    if (name == std::string_view::npos || name + kName.size() + 2 > text.size()) {
        return {};
    }
    const std::string_view rest = text.substr(name + kName.size());
    const std::size_t size = (static_cast<unsigned char>(rest[0]) << 8) | static_cast<unsigned char>(rest[1]);
    return QString::fromUtf8(rest.substr(2, size));
}

QString PrintServer::PrinterOf(int job) const {
    const Bytes control = ReadFile(m_folder / Format("RequestRoot/c%05d", job)).ValueOr({});
    const std::string_view text(reinterpret_cast<const char*>(control.data()), control.size());
    constexpr std::string_view kPrinters = "/printers/";
    const std::size_t start = text.find(kPrinters);
    if (start == std::string_view::npos) {
        return {};
    }
    const std::string_view rest = text.substr(start + kPrinters.size());
    return QString::fromLatin1(rest.substr(0, rest.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-_")));
}

int PrintServer::RefusedLogins() const {
    const QString log = ToQt(ReadText(m_folder / "log").ValueOr({}));
    return static_cast<int>(log.count("pam_authenticate() returned"));
}

bool PrintServer::HasColour(int job) const {
    const ScratchFolder pictures;
    const QString file = ToQtPath(m_folder / Format("RequestRoot/d%05d-001", job));
    DrawPdfSheets(file, 20, ToQtPath(pictures / "sheet"));
    for (const FileInfo& sheet : ListFiles(pictures.Root(), "sheet*")) {
        const QImage image(ToQtPath(sheet.path));
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel)) {
                    return true;
                }
            }
        }
    }
    return false;
}

PrintServer::Queue ExpectTheTypeToFollow(DesktopWindow& setup, PrintServer::Queue shown,
                                         const std::vector<PrintServer::Queue>& picks) {
    for (const PrintServer::Queue queue : picks) {
        setup.Choose("名前*", PrintServer::NameOf(queue));
        const QStringList lines = setup.Text().split('\n');
        EXPECT_THAT(lines, testing::Contains(PrintServer::ModelOf(queue)));
        EXPECT_THAT(lines, testing::Not(testing::Contains(PrintServer::ModelOf(shown))))
            << PrintServer::NameOf(queue).toStdString();
        shown = queue;
    }
    return shown;
}

}  // namespace kuralim::kit
