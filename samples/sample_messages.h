#pragma once

#include "samples/layout/school_layout.h"

namespace kuralim::samples {

/// Gives a school whose server is not running a few posts, and the first pupil of class 301 a mail. Two of the posts
/// show pictures, a sound and vertical text: those built with the programs in `builtPrograms`.
Status AddSampleMessages(const SchoolLayout& school, const Path& builtPrograms);

}  // namespace kuralim::samples
