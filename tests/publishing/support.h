#pragma once

#include <gtest/gtest.h>

#include "publishing/core/html/site_files.h"

namespace kuralim::publishing {

struct RecordedProgress : Progress {
    void Tell(const Sjis& caption, const Sjis& message) override { told += caption + ": " + message + "\n"; }

    Sjis told;
};

inline testing::AssertionResult Holds(const Sjis& page, const Sjis& part) {
    return (page.Contains(part) ? testing::AssertionSuccess() : testing::AssertionFailure())
           << "looked for " << part << " in\n"
           << page;
}

}  // namespace kuralim::publishing
