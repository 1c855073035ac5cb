#pragma once

#include <QSize>

namespace kuralim::kit {

/// Runs the test cases of a program with an offscreen QApplication, on a screen of `screen` pixels or of 800 x 800.
int RunQtTests(int argc, char** argv, QSize screen = {});

}  // namespace kuralim::kit
