#pragma once

#include <optional>

#include "roster/core/files/school.h"

class QWidget;

namespace kuralim::roster {

/// What the screens share while the program runs.
struct Workplace {
    /// Asks for a text file, and remembers it in `remembered` and its folder in `importFolder`. Gives the file's text,
    /// which is empty when it cannot be read, or nothing when the user gives up.
    std::optional<Sjis> OpenTextFile(QWidget* parent, Path& remembered);

    School school;
    const Clock& clock;
    Path importFolder = school.meiboDir;
    /// Zero until it has been asked for.
    char noteDiskDrive = 0;
};

}  // namespace kuralim::roster
