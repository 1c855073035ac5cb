#include "kit/qt/print_server.h"

#include <gtest/gtest.h>
#include <QProcess>

#include "base/files.h"
#include "base/format.h"
#include "kit/qt/pdf_sheets.h"
#include "kit/waiting.h"
#include "pictures/qt_text.h"

namespace kuralim::kit {

PrintServer::PrintServer() {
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
        QProcess::execute("pdftoppm", {"-png", "-r", "80", file, QString("%1/%2%3").arg(folder, shots).arg(job)});
    }
    return ReadPdfSheets(file);
}

}  // namespace kuralim::kit
