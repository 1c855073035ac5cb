#pragma once

#include <QObject>
#include <functional>

#include "printing/contents/catalogue.h"
#include "printing/contents/school_folders.h"

namespace kuralim::desktop {
class Steps;
}

namespace kuralim::printing {

class CPrintJob;

/// Runs a job from its beginning to its end: the databases, then the boards; in a map run only the databases' maps.
/// It goes in steps from the event loop, a page or a map each, so that the windows repaint and "やめる" is taken
/// between two of them; `done` runs once the job has ended. The job must last until then. Gives what runs the steps,
/// which `owner` owns.
desktop::Steps* PrintSelection(QObject& owner, CPrintJob& job, SchoolFolders folders, Selection selection,
                               std::function<void()> done);

}  // namespace kuralim::printing
