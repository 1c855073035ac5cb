#pragma once

#include <QPixmap>

#include "base/path.h"

class QWidget;

namespace kuralim::client {

/// A background picture that the school may have replaced by its own. When the file is missing or is no bitmap, says
/// so and gives a null picture.
QPixmap LoadBackground(QWidget* parent, const Path& file);

}  // namespace kuralim::client
