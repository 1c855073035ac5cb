#pragma once

#include "publishing/pages/site/site.h"

namespace kuralim::publishing {

/// Brings the folder bbs up to date: the index of all boards, and each board's list and posts.
void BuildBoardSite(Site& site);

}  // namespace kuralim::publishing
