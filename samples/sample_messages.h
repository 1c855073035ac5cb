#pragma once

#include "samples/school_layout.h"

namespace kuralim::samples {

/// Gives a school whose server is not running a few posts, and the first pupil of class 301 a mail.
Status AddSampleMessages(const SchoolLayout& school);

}  // namespace kuralim::samples
