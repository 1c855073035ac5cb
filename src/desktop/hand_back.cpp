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
    std::deque<std::function<void()>> posted;
    {
        const std::scoped_lock lock(m_mutex);
        posted.swap(m_posted);
    }
    for (const std::function<void()>& function : posted) {
        function();
    }
}

}  // namespace kuralim::desktop
