#pragma once

#include "pictures/dib.h"

class QWidget;

namespace kuralim::paint {

/// Lets the user choose a scanner or camera and takes one picture from it, while the windows stay responsive.
/// Empty, and without a message, when there is no device, the user gives up or the device fails.
pictures::Dib TwainAcquire(QWidget& owner);

}  // namespace kuralim::paint
