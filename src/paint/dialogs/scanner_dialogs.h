#pragma once

#include "formats/wording.h"
#include "pictures/dib.h"

class QWidget;

namespace kuralim::paint {

/// Lets the user choose a scanner or camera and takes one picture from it, while the windows stay responsive.
/// Empty when there is no device, which the user is told at `level`, when the user gives up or the device fails.
pictures::Dib TwainAcquire(QWidget& owner, WordingLevel level);

}  // namespace kuralim::paint
