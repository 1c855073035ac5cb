#include "desktop/opener.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QSocketNotifier>
#include <QUrl>
#include <algorithm>
#include <array>

#include "base/files.h"
#include "base/format.h"
#include "desktop/waiting.h"
#include "pictures/qt_text.h"

namespace kuralim::desktop {
namespace {

constexpr std::size_t kBytesExamined = 16 * 1024;

constexpr std::array kRunnableTypes{
    "application/x-executable",
    "application/x-pie-executable",
    "application/x-sharedlib",
    "application/x-ms-dos-executable",
    "application/vnd.microsoft.portable-executable",
    "application/x-shellscript",
    "application/x-php",
    "text/tcl",
    "application/x-desktop",
    "application/x-java",
    "application/x-java-archive",
    "application/java-archive",
    "application/x-java-jnlp-file",
    "application/x-msi",
    "application/x-rpm",
    "application/vnd.debian.binary-package",
    "application/vnd.android.package-archive",
    "application/vnd.flatpak",
    "application/vnd.flatpak.ref",
    "application/vnd.snap",
};

/// Runnable on other systems, and here under an emulator, whatever the type database knows.
constexpr std::array kRunnableExtensions{"BAT", "CMD", "COM", "CPL", "EXE", "HTA", "JS",  "JSE", "LNK", "MSI",
                                         "PIF", "PS1", "REG", "RUN", "SCR", "VBE", "VBS", "WSF", "WSH"};

bool IsRunnableType(const QMimeType& type) {
    return std::ranges::any_of(kRunnableTypes, [&](const char* name) { return type.inherits(name); });
}

/// The desktop may choose the program by the content, so a harmless name proves nothing.
bool HasRunnableContent(const Bytes& head) {
    const QByteArray data(AsChars(head).data(), std::ssize(head));
    return data.startsWith("#!") || data.contains("[Desktop Entry]") || data.contains("META-INF/MANIFEST.MF") ||
           IsRunnableType(QMimeDatabase().mimeTypeForData(data));
}

std::string AbsoluteName(const Path& path) {
    return QFileInfo(ToQtPath(path)).absoluteFilePath().toStdString();
}

OpenResult StartOpener(const std::string& target, QObject* context, std::function<void()> onFailure) {
    Result<Process> started = Process::Start("xdg-open", {target});
    if (!started) {
        return OpenResult::NoProgram;
    }
    if (context != nullptr && onFailure) {
        auto process = std::make_shared<Process>(*std::move(started));
        auto* watcher = new QSocketNotifier(process->ExitNotifier(), QSocketNotifier::Read, context);
        QObject::connect(watcher, &QSocketNotifier::activated, watcher,
                         [watcher, process, onFailure = std::move(onFailure)] {
                             watcher->setEnabled(false);
                             watcher->deleteLater();
                             if (process->Wait() != 0) {
                                 onFailure();
                             }
                         });
    }
    return OpenResult::Started;
}

}  // namespace

OpenResult OpenDocument(const Path& path, QObject* context, std::function<void()> onFailure) {
    const Result<Bytes> head = ReadFile(path, kBytesExamined);
    if (!head) {
        return OpenResult::NoProgram;
    }
    const QList<QMimeType> typesByName = QMimeDatabase().mimeTypesForFileName(ToQtPath(path));
    const std::string extension = path.Extension().Mid(1).Upper().Raw();
    if (std::ranges::find(kRunnableExtensions, extension) != kRunnableExtensions.end() ||
        std::ranges::any_of(typesByName, IsRunnableType) || HasRunnableContent(*head)) {
        return OpenResult::Refused;
    }
    if (typesByName.isEmpty()) {
        return OpenResult::NoProgram;
    }
    return StartOpener(AbsoluteName(path), context, std::move(onFailure));
}

OpenResult OpenWebAddress(const Sjis& address, QObject* context, std::function<void()> onFailure) {
    if (!address.StartsWithNoCase("http://") && !address.StartsWithNoCase("ftp://")) {
        return OpenResult::Refused;
    }
    const QString text = ToQt(address.Before(":").Lower() + ":" + address.After(":"));
    // What was already encoded stays as it is.
    const QByteArray encoded = QUrl::toPercentEncoding(text, ":/?#[]@!$&()*+,;=").replace("%25", "%");
    return StartOpener(encoded.toStdString(), context, std::move(onFailure));
}

Result<Process> StartConfiguredProgram(const Sjis& command, const Path& file) {
    // A program's path may hold blanks without being quoted.
    std::vector<std::string> words = IsFile(command) ? std::vector{command.Utf8()} : SplitCommandLine(command);
    if (words.empty()) {
        return Status::Error(ENOENT);
    }
    const Path program = Path::FromUtf8(words.front());
    words.erase(words.begin());
    words.push_back(AbsoluteName(file));
    return Process::Start(program, words);
}

int WaitForProgram(Process& process) {
    if (process.IsRunning()) {
        WaitUntilReadable(process.ExitNotifier());
    }
    // The wait also ends when our own program is told to, and then the other is left running.
    return process.WaitFor({}).value_or(-1);
}

}  // namespace kuralim::desktop
