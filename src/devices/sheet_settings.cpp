#include "devices/sheet_settings.h"

#include "devices/printer.h"

namespace kuralim::desktop {

void SheetSettings::FitTo(const QPageSize& paper) {
    paperLargeEnough = !IsSmallerThanB5(paper);
    if (!paperLargeEnough) {
        title = date = name = pageNumbers = false;
    }
}

}  // namespace kuralim::desktop
