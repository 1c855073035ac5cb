#include "kit/test_clock.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>

namespace kuralim::kit {
namespace {

// The programs read the time as this process writes it.
static_assert(std::atomic_ref<std::int64_t>::is_always_lock_free);

std::int64_t Nanoseconds(std::chrono::steady_clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

}  // namespace

TestClock::TestClock(Path file) : m_file(std::move(file)) {
    const int descriptor = ::open(m_file.Native().c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0 || ::ftruncate(descriptor, sizeof(std::int64_t)) != 0) {
        throw std::runtime_error("cannot make the test clock " + m_file.Utf8());
    }
    void* const map = ::mmap(nullptr, sizeof(std::int64_t), PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    ::close(descriptor);
    if (map == MAP_FAILED) {
        throw std::runtime_error("cannot map the test clock " + m_file.Utf8());
    }
    m_stands = static_cast<std::int64_t*>(map);
}

TestClock::~TestClock() {
    ::munmap(m_stands, sizeof(std::int64_t));
}

std::pair<std::string, std::string> TestClock::Variable() const {
    return {"KURALIM_TEST_CLOCK", m_file.Native()};
}

void TestClock::Stop() {
    const std::scoped_lock held(m_lock);
    std::atomic_ref<std::int64_t>(*m_stands).store(Nanoseconds(std::chrono::steady_clock::now()));
}

void TestClock::Advance(std::chrono::milliseconds span) {
    {
        const std::scoped_lock held(m_lock);
        std::atomic_ref<std::int64_t> stands(*m_stands);
        if (stands.load() == 0) {
            throw std::logic_error("the test clock runs by itself");
        }
        stands.store(stands.load() + std::chrono::nanoseconds(span).count());
    }
    m_moved.notify_all();
}

std::chrono::steady_clock::time_point TestClock::Now() const {
    const std::int64_t stands = std::atomic_ref<std::int64_t>(*m_stands).load();
    if (stands == 0) {
        return std::chrono::steady_clock::now();
    }
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::nanoseconds(stands)));
}

void TestClock::Wait(std::chrono::milliseconds span, const std::stop_token& stop) const {
    const std::chrono::steady_clock::time_point end = Now() + span;
    std::unique_lock held(m_lock);
    // Stopped, the clock is woken by each move, and the time of the system that passes meanwhile only looks again.
    while (!stop.stop_requested() && Now() < end) {
        m_moved.wait_for(held, stop, end - Now(), [&] { return Now() >= end; });
    }
}

}  // namespace kuralim::kit
