#pragma once

#include "devices/print_controls.h"

class QPageSize;

namespace kuralim::desktop {

/// What the viewer and batch printing both let the user choose for the sheets of a job. The paper, its orientation
/// and the copies are set in the printer; each program adds what it alone asks.
struct SheetSettings {
    int PagesPerSheet() const { return desktop::PagesPerSheet(layout); }
    /// Takes the paper that the job prints on: one smaller than B5 has no room for bands, frames, captions and
    /// information lines, so it gets none of them.
    void FitTo(const QPageSize& paper);

    SheetLayout layout = SheetLayout::OneLandscape;
    /// Pages are printed with their backgrounds.
    bool background = false;
    /// False on paper that is too small for margins, frames and the information below.
    bool paperLargeEnough = true;
    bool title = true;
    bool date = false;
    bool name = false;
    bool pageNumbers = true;
};

}  // namespace kuralim::desktop
