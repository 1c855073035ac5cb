#pragma once

#include "viewer/document.h"
#include "viewer/note_file.h"

class QWidget;

namespace kuralim::viewer {

/// Asks how to print the open note and prints it. Printing lives in a module beside the program that is loaded at the
/// first print: linked in, Qt's printing would be loaded at every start.
void StartPrinting(QWidget* parent, const CKrbrowsDoc& document, const CNoteFile& note, int currentPage);

/// What the module exports.
using PrintEntry = void (*)(QWidget* parent, const CKrbrowsDoc& document, const CNoteFile& note, int currentPage);
inline constexpr char kPrintModule[] = "libkrbrows_print.so";
inline constexpr char kPrintEntry[] = "KuralimPrintNote";

}  // namespace kuralim::viewer
