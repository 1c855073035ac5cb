#include "gateway/ui/window/background.h"

#include <memory>
#include <new>
#include <system_error>
#include <utility>

#include "gateway/core/spool/exchange.h"

namespace kuralim::gateway {

void BackgroundWork::Run(std::function<void()> work, std::function<void()> then,
                         std::function<void(std::exception_ptr)> failed) {
    m_busy = true;
    // Shared, for a thread that fails to start may already have taken what it was given.
    const auto job = std::make_shared<Job>(Job{std::move(work), std::move(then), std::move(failed)});
    const auto finish = [this, job] {
        // Escaping, it would end the program: on the thread, or through Qt's loop where the work is done here.
        std::exception_ptr thrown;
        try {
            job->work();
        } catch (const std::exception&) {
            thrown = std::current_exception();
        }
        m_back.Post([this, job, thrown] {
            m_busy = false;
            if (thrown) {
                job->failed(thrown);
            } else {
                job->then();
            }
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
    } catch (const std::bad_alloc&) {
        // Nor the room for what a thread is given; it never began.
        finish();
    }
}

Sjis ThrownText(std::exception_ptr thrown) {
    try {
        std::rethrow_exception(thrown);
    } catch (const std::bad_alloc&) {
        return "メモリーが足りないため、処理を中断しました。";
    } catch (const std::exception& other) {
        return Sjis("エラーのため、処理を中断しました。\n") + Sjis::FromUtf8(other.what());
    }
}

}  // namespace kuralim::gateway
