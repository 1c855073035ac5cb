#pragma once

#include <functional>

namespace kuralim::desktop {

/// Xlib reads the tables of the locale when Qt first names a window, which it does while it starts. The function given
/// reads them ahead, on another thread. Empty without Xlib in the process, or without its threads.
std::function<void()> WindowSystemLocaleLoader();

}  // namespace kuralim::desktop
