#include "kit/qt/print_server.h"

#include <gtest/gtest.h>
#include <QImage>

#include "base/files.h"
#include "base/format.h"
#include "kit/qt/pdf_sheets.h"
#include "kit/waiting.h"
#include "pictures/qt_text.h"

namespace kuralim::kit {

namespace {

/// The least a driver description needs for CUPS to take it, with A4 paper.
Sjis DriverDescription(bool colour) {
    return Format(
        "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
        "*LanguageEncoding: ISOLatin1\n*PCFileName: \"KYOSHITU.PPD\"\n*Manufacturer: \"Test\"\n"
        "*Product: \"(Classroom)\"\n*ModelName: \"Classroom\"\n*ShortNickName: \"Classroom\"\n"
        "*NickName: \"Classroom\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
        "*ColorDevice: %s\n*DefaultColorSpace: %s\n*FileSystem: False\n*Throughput: \"1\"\n"
        "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n*cupsFilter: \"application/pdf 0 -\"\n"
        "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n*PageSize A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
        "*CloseUI: *PageSize\n*OpenUI *PageRegion: PickOne\n*DefaultPageRegion: A4\n"
        "*PageRegion A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageRegion\n"
        "*DefaultImageableArea: A4\n*ImageableArea A4: \"18 36 577 806\"\n"
        "*DefaultPaperDimension: A4\n*PaperDimension A4: \"595 842\"\n",
        colour ? Sjis("True") : Sjis("False"), colour ? Sjis("RGB") : Sjis("Gray"));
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
    }
    return {};
}

PrintServer::PrintServer(std::initializer_list<Queue> queues) : m_queues(queues) {
    for (const Queue queue : m_queues) {
        if (queue != Queue::WithoutDriver) {
            m_folder.Put(Format("ServerRoot/ppd/%s.ppd", ToSjis(NameOf(queue))), Driver(queue));
        }
    }
    Start();
}

void PrintServer::Start() {
    Sjis printers;
    for (const Queue queue : m_queues) {
        printers += Format("<%s %s>\nDeviceURI file:///dev/null\nState Stopped\nAccepting %s\n</Printer>\n",
                           printers.empty() ? Sjis("DefaultPrinter") : Sjis("Printer"), ToSjis(NameOf(queue)),
                           queue == Queue::Refusing ? Sjis("No") : Sjis("Yes"));
    }
    const Sjis root = m_folder.Root().Text();
    Sjis files;
    for (const Sjis& key :
         {Sjis("ServerRoot"), Sjis("RequestRoot"), Sjis("CacheDir"), Sjis("StateDir"), Sjis("Printcap")}) {
        files += Format("%s %s/%s\n", key, root, key);
    }
    files += "ErrorLog stderr\nAccessLog stderr\nPageLog stderr\nFileDevice Yes\n";
    m_folder.Put("ServerRoot/printers.conf", printers);
    // Each job's control file is written at once, so that a test can read where the job went.
    const Path settings =
        m_folder.Put("ServerRoot/cupsd.conf",
                     Format("Listen %s\nBrowsing No\nPreserveJobFiles Yes\nDirtyCleanInterval 0\n", Socket()));
    const Path fileSettings = m_folder.Put("ServerRoot/cups-files.conf", files);
    m_server = *Process::Start("/usr/sbin/cupsd", {"-f", "-c", settings.Native(), "-s", fileSettings.Native()},
                               {{}, m_folder / "log", true});
    EXPECT_TRUE(WaitUntil([this] { return Exists(Socket()); })) << *ReadText(m_folder / "log");
}

PrintServer::~PrintServer() {
    m_server.reset();
    // cupsd leaves its certificates' folder read-only, which the removal of the test's folder keeps, as it keeps
    // what is in any read-only folder.
    SetReadOnly(m_folder / "StateDir/certs", false).Ignore();
}

void PrintServer::Stop() {
    // Killed, as a server that fails would end: its socket stays behind and refuses every caller.
    m_server.reset();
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

}  // namespace kuralim::kit
