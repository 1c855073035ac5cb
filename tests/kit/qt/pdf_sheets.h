#pragma once

#include <QStringList>

namespace kuralim::kit {

// Both run the poppler tools through our own Process, not QProcess: Qt starts a child inside the parent's memory,
// and the thread checker then takes the whole test for a child of a fork and stops it at its next thread.

/// The text on each sheet of a PDF file, in reading order and without blanks. Empty when there is no such file.
QStringList ReadPdfSheets(const QString& fileName);

/// Saves each sheet of a PDF file as the picture `<prefix>-<sheet>.png`, at `dotsPerInch`.
void DrawPdfSheets(const QString& fileName, int dotsPerInch, const QString& prefix);

}  // namespace kuralim::kit
