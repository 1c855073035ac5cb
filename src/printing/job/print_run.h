#pragma once

#include "printing/contents/catalogue.h"
#include "printing/contents/school_folders.h"

namespace kuralim::printing {

class CPrintJob;

/// Runs a job from its beginning to its end: the databases, then the boards; in a map run only the databases' maps.
void PrintSelection(CPrintJob& job, const SchoolFolders& folders, const Selection& selection);

}  // namespace kuralim::printing
