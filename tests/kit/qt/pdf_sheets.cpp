#include "kit/qt/pdf_sheets.h"

#include "base/files.h"
#include "base/process.h"
#include "kit/places.h"

namespace kuralim::kit {
namespace {

/// What the tools say goes to a file that nobody reads: a missing file is an empty answer.
void RunToEnd(const char* program, const std::vector<std::string>& arguments) {
    const ScratchFolder said;
    if (Result<Process> process = Process::Start(Path::FromUtf8(program), arguments, {.output = said / "output"})) {
        process->Wait();
    }
}

}  // namespace

QStringList ReadPdfSheets(const QString& fileName) {
    const ScratchFolder folder;
    const Path text = folder / "sheets.txt";
    RunToEnd("pdftotext", {"-layout", fileName.toStdString(), text.Native()});
    const Result<Bytes> read = ReadFile(text);
    if (!read) {
        return {};
    }
    QStringList sheets =
        QString::fromUtf8(reinterpret_cast<const char*>(read->data()), std::ssize(*read)).remove(' ').split('\f');
    sheets.removeLast();
    return sheets;
}

void DrawPdfSheets(const QString& fileName, int dotsPerInch, const QString& prefix) {
    RunToEnd("pdftoppm", {"-png", "-r", std::to_string(dotsPerInch), fileName.toStdString(), prefix.toStdString()});
}

}  // namespace kuralim::kit
