#include "desktop/hand_back.h"

#include <sys/eventfd.h>

namespace kuralim::desktop {

HandBack::HandBack()
    : m_event(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_notifier(m_event.Number(), QSocketNotifier::Read) {
    QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] { RunPosted(); });
}

HandBack::~HandBack() = default;

void HandBack::Post(std::function<void()> function) {
    {
        const std::scoped_lock lock(m_mutex);
        m_posted.push_back(std::move(function));
    }
    ::eventfd_write(m_event.Number(), 1);
}

void HandBack::RunPosted() {
    eventfd_t count = 0;
    ::eventfd_read(m_event.Number(), &count);
    // Only those already there, so that a busy worker cannot keep the window thread here.
    std::size_t waiting = 0;
    {
        const std::scoped_lock lock(m_mutex);
        waiting = m_posted.size();
    }
    const std::weak_ptr<char> alive = m_alive;
    for (; waiting > 0 && !alive.expired(); --waiting) {
        std::function<void()> function;
        {
            const std::scoped_lock lock(m_mutex);
            if (m_posted.empty()) {
                return;
            }
            function = std::move(m_posted.front());
            m_posted.pop_front();
            if (!m_posted.empty()) {
                // A dialog that this one opens then runs the rest, in order, from its own loop.
                ::eventfd_write(m_event.Number(), 1);
            }
        }
        function();
    }
}

}  // namespace kuralim::desktop
