#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "kit/failing_memory.h"

namespace kuralim::kit {

/// Ends a run of the test program of its own, with its failures on standard error, which its parent shows.
[[noreturn]] inline void ExitTellingFailures() {
    const testing::TestResult& result = *testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int part = 0; part < result.total_part_count(); ++part) {
        const testing::TestPartResult& failure = result.GetTestPartResult(part);
        if (failure.failed()) {
            std::fprintf(stderr, "%s:%d: %s\n", failure.file_name() != nullptr ? failure.file_name() : "",
                         failure.line_number(), failure.message());
        }
    }
    std::exit(testing::Test::HasFailure() ? 1 : 0);
}

/// Runs `body` in a run of the test program of its own, for what it changes in the process for good, or a process
/// that it ends.
inline void InARunOfItsOwn(void (*body)()) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT((body(), ExitTellingFailures()), testing::ExitedWithCode(0), "");
}

/// The same for a run that bounds its address space, which a sanitizer cannot run short of.
inline void InARunShortOfAddressSpace(void (*body)()) {
    if (!ShortAddressSpace::kWorks) {
        GTEST_SKIP() << "a sanitizer cannot run short of address space";
    }
    InARunOfItsOwn(body);
}

}  // namespace kuralim::kit
