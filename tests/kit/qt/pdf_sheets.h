#pragma once

#include <QStringList>

namespace kuralim::kit {

/// The text on each sheet of a PDF file, in reading order and without blanks. Empty when there is no such file.
QStringList ReadPdfSheets(const QString& fileName);

}  // namespace kuralim::kit
