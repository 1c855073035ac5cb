#pragma once

#include "base/sjis.h"

class QWidget;

namespace kuralim::printing {

/// The program's plain message box.
void ShowMessage(QWidget* owner, const Sjis& text);

}  // namespace kuralim::printing
