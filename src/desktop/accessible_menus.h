#pragma once

namespace kuralim::desktop {

/// Qt shows assistive programs only the menus of a menu bar. This lists an open pop-up menu among the windows.
void ExposePopupMenus();

}  // namespace kuralim::desktop
