#pragma once

#include "viewer/document.h"
#include "viewer/note_file.h"

class QPrinter;
class QWidget;

namespace kuralim::viewer {

/// Asks how to print the open note and prints it, with a window that lets the reader stop between two sheets.
void PrintNote(QWidget* parent, QPrinter& printer, const CKrbrowsDoc& document, const CNoteFile& note, int currentPage);

/// The same on the default printer. Warns when there is none, or when its print server does not answer; false when
/// there is none, for then the viewer ends.
bool PrintNote(QWidget* parent, const CKrbrowsDoc& document, const CNoteFile& note, int currentPage);

}  // namespace kuralim::viewer
