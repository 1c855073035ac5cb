#pragma once

#include <functional>

#include "viewer/document.h"
#include "viewer/note_file.h"

class QPrinter;
class QWidget;

namespace kuralim::viewer {

/// Asks how to print the open note and prints it, with a window that lets the reader stop between two sheets. The job
/// goes on from the event loop, a sheet a step, after this has returned; `done` runs once it has ended and said how
/// it went, or at once when the reader chose not to print. The printer, the document and the note must last until then.
void PrintNote(QWidget* parent, QPrinter& printer, const CKrbrowsDoc& document, const CNoteFile& note, int currentPage,
               std::function<void()> done = {});

/// The same on the default printer, which the job keeps. Warns when there is none, or when its print server does not
/// answer; false when there is none, for then the viewer ends.
bool PrintNote(QWidget* parent, const CKrbrowsDoc& document, const CNoteFile& note, int currentPage);

}  // namespace kuralim::viewer
