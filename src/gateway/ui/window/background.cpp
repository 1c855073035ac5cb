#include "gateway/ui/window/background.h"

#include <memory>
#include <system_error>
#include <utility>

#include "gateway/core/spool/exchange.h"

namespace kuralim::gateway {

void BackgroundWork::Run(std::function<void()> work, std::function<void()> then) {
    m_busy = true;
    // Shared, for a thread that fails to start may already have taken what it was given.
    const auto job =
        std::make_shared<std::pair<std::function<void()>, std::function<void()>>>(std::move(work), std::move(then));
    const auto finish = [this, job] {
        job->first();
        m_back.Post([this, job] {
            m_busy = false;
            job->second();
        });
    };
    try {
        // The one before has ended, since its sequel has run.
        m_worker = std::jthread([finish] {
            LowerThreadPriority();
            finish();
        });
    } catch (const std::system_error&) {
        // No thread can start: the work is done here, the windows wait for it, and the sequel follows as ever.
        finish();
    }
}

}  // namespace kuralim::gateway
