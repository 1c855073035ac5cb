#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace kuralim::kit {

/// Long enough for a machine that is busy with other tests; a passing test never waits it out.
inline constexpr std::chrono::seconds kPatience(60);

/// Waits for something that another thread or process brings about. False when the time is up.
[[nodiscard]] inline bool WaitUntil(const std::function<bool()>& condition,
                                    std::chrono::milliseconds limit = kPatience) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace kuralim::kit
