#include "kit/qt/pdf_sheets.h"

#include <QProcess>

namespace kuralim::kit {

QStringList ReadPdfSheets(const QString& fileName) {
    QProcess reader;
    reader.start("pdftotext", {"-layout", fileName, "-"});
    reader.waitForFinished();
    QStringList sheets = QString::fromUtf8(reader.readAll()).remove(' ').split('\f');
    sheets.removeLast();
    return sheets;
}

}  // namespace kuralim::kit
