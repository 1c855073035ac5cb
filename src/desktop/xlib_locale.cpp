#include "desktop/xlib_locale.h"

#include <dlfcn.h>

// Last and alone here: Xlib's macros (Status, Bool, None) would stand in for our own names.
#include <X11/Xlib.h>

namespace kuralim::desktop {

std::function<void()> WindowSystemLocaleLoader() {
    // Only where Qt has loaded it already: an offscreen program never needs it.
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) {
        return {};
    }
    const auto initThreads = reinterpret_cast<decltype(&::XInitThreads)>(dlsym(xlib, "XInitThreads"));
    const auto loadLocale = reinterpret_cast<decltype(&::XSupportsLocale)>(dlsym(xlib, "XSupportsLocale"));
    if (!initThreads || !loadLocale || initThreads() == 0) {
        return {};
    }
    return [loadLocale] { loadLocale(); };
}

}  // namespace kuralim::desktop
