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

}  // namespace

PrintServer::PrintServer(Queue queue) {
    if (queue != Queue::WithoutDriver) {
        m_folder.Put("ServerRoot/ppd/kyoshitsu.ppd", DriverDescription(queue == Queue::Colour));
    }
    const Sjis root = m_folder.Root().Text();
    Sjis files;
    for (const Sjis& key :
         {Sjis("ServerRoot"), Sjis("RequestRoot"), Sjis("CacheDir"), Sjis("StateDir"), Sjis("Printcap")}) {
        files += Format("%s %s/%s\n", key, root, key);
    }
    files += "ErrorLog stderr\nAccessLog stderr\nPageLog stderr\nFileDevice Yes\n";
    m_folder.Put("ServerRoot/printers.conf",
                 "<DefaultPrinter kyoshitsu>\nDeviceURI file:///dev/null\nState Stopped\nAccepting Yes\n</Printer>\n");
    const Path settings =
        m_folder.Put("ServerRoot/cupsd.conf", Format("Listen %s\nBrowsing No\nPreserveJobFiles Yes\n", Socket()));
    const Path fileSettings = m_folder.Put("ServerRoot/cups-files.conf", files);
    m_server = *Process::Start("/usr/sbin/cupsd", {"-f", "-c", settings.Native(), "-s", fileSettings.Native()},
                               {{}, m_folder / "log", true});
    EXPECT_TRUE(WaitUntil([this] { return Exists(Socket()); })) << *ReadText(m_folder / "log");
}

QStringList PrintServer::Sheets(int job, const QString& shots) const {
    const QString file = ToQtPath(m_folder / Format("RequestRoot/d%05d-001", job));
    if (const QString folder = qEnvironmentVariable("KURALIM_SHOTS"); !folder.isEmpty()) {
        DrawPdfSheets(file, 80, QString("%1/%2%3").arg(folder, shots).arg(job));
    }
    return ReadPdfSheets(file);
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
