#pragma once

namespace kuralim::kit {

/// Asks the main of kit_qt_main for an offscreen screen of this size instead of Qt's 800 x 800. Made once, before main
/// runs: kuralim_tests(... SCREEN width height) adds such an object to the test program.
struct TestScreen {
    TestScreen(int width, int height);
};

}  // namespace kuralim::kit
