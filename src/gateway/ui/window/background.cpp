#include "gateway/ui/window/background.h"

#include "gateway/core/spool/exchange.h"

namespace kuralim::gateway {

void BackgroundWork::Run(std::function<void()> work, std::function<void()> then) {
    m_busy = true;
    // The one before has ended, since its sequel has run.
    m_worker = std::jthread([this, work = std::move(work), then = std::move(then)]() mutable {
        LowerThreadPriority();
        work();
        m_back.Post([this, then = std::move(then)] {
            m_busy = false;
            then();
        });
    });
}

}  // namespace kuralim::gateway
