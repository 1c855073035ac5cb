#pragma once

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

namespace kuralim {

/// One value that a thread gives and another takes, waiting for it if need be; copies share it. Unlike std::promise
/// and std::future, it hands the value over through a lock that the thread checker sees, so that it can tell that the
/// value was made before it was used. Results that a window waits for come this way, the others through
/// `desktop::HandBack`. T may be void, for the end of a piece of work.
template <typename T>
class Handover {
    struct Nothing {};
    using Stored = std::conditional_t<std::is_void_v<T>, Nothing, T>;

public:
    /// Expects nothing: nothing is given through it, and it cannot be taken.
    Handover() = default;
    static Handover Expect() {
        Handover made;
        made.m_slot = std::make_shared<Slot>();
        return made;
    }

    /// Until it has been taken.
    bool IsExpected() const { return m_slot != nullptr; }
    /// Whether Take would return at once. Only while expected.
    bool IsGiven() const {
        const std::scoped_lock lock(m_slot->mutex);
        return m_slot->value || m_slot->failure;
    }

    /// Once, from any thread.
    void Give(Stored value = {}) const {
        Settle([&](Slot& slot) { slot.value.emplace(std::move(value)); });
    }
    /// Take throws it.
    void Fail(std::exception_ptr failure) const {
        Settle([&](Slot& slot) { slot.failure = std::move(failure); });
    }
    /// Gives what `make` returns, or fails with what it throws.
    template <typename Make>
    void GiveMade(Make& make) const {
        try {
            if constexpr (std::is_void_v<T>) {
                make();
                Give();
            } else {
                Give(make());
            }
        } catch (...) {
            Fail(std::current_exception());
        }
    }

    /// Waits until it was given, and then expects nothing more.
    T Take() {
        const std::shared_ptr<Slot> slot = std::exchange(m_slot, nullptr);
        std::unique_lock lock(slot->mutex);
        slot->given.wait(lock, [&] { return slot->value || slot->failure; });
        if (slot->failure) {
            std::rethrow_exception(slot->failure);
        }
        if constexpr (!std::is_void_v<T>) {
            return *std::move(slot->value);
        }
    }

private:
    struct Slot {
        std::mutex mutex;
        std::condition_variable given;
        /// Guarded by the mutex, like the failure.
        std::optional<Stored> value;
        std::exception_ptr failure;
    };

    template <typename Set>
    void Settle(const Set& set) const {
        {
            const std::scoped_lock lock(m_slot->mutex);
            set(*m_slot);
        }
        m_slot->given.notify_all();
    }

    std::shared_ptr<Slot> m_slot;
};

/// A value made on a thread of its own while the caller goes on; the caller takes it, waiting if need be. Its going
/// waits for the thread.
template <typename T>
class SideJob {
public:
    /// Where no thread can start, the job makes its value at once on the caller's thread instead of throwing: for
    /// work that is only done on the side so that the caller may go on meanwhile.
    struct OrHere {};

    /// None begun.
    SideJob() = default;
    /// Throws std::system_error where no thread can start.
    template <typename Make>
    explicit SideJob(Make make)
        : m_result(Handover<T>::Expect()),
          m_thread([result = m_result, make = std::move(make)]() mutable { result.GiveMade(make); }) {}
    template <typename Make>
    SideJob(OrHere, Make make) : m_result(Handover<T>::Expect()) {
        // Shared, for a thread that fails to start may already have taken the lambda it was given.
        const auto shared = std::make_shared<Make>(std::move(make));
        try {
            m_thread = std::jthread([result = m_result, shared] { result.GiveMade(*shared); });
        } catch (const std::system_error&) {
            m_result.GiveMade(*shared);
        }
    }

    /// Until it has been taken.
    bool IsBegun() const { return m_result.IsExpected(); }
    /// Whether Take would return at once. Only while begun.
    bool IsDone() const { return m_result.IsGiven(); }
    /// Once; throws what the job threw.
    T Take() { return m_result.Take(); }

private:
    Handover<T> m_result;
    std::jthread m_thread;
};

}  // namespace kuralim
