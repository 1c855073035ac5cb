#pragma once

#include <vector>

#include "publishing/pages/site/site.h"

namespace kuralim::publishing {

/// Brings the folder db up to date: the index of all databases, and each one's list, map, notes and start page.
/// Gives the start pages that are in use.
std::vector<Sjis> BuildDatabaseSite(Site& site);

}  // namespace kuralim::publishing
