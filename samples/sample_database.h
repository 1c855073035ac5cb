#pragma once

#include "samples/layout/school_layout.h"

namespace kuralim::samples {

/// Gives a school whose server is not running its first database: what class 301 found in the schoolyard, with
/// categories, keywords, answers and places on the map.
Status AddSampleDatabase(const SchoolLayout& school);

/// Lays a picture of the schoolyard under that database's cards.
Status AddSampleMap(const SchoolLayout& school, const Path& builtPrograms);

}  // namespace kuralim::samples
