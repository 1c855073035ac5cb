#include <gmock/gmock.h>

#include <array>
#include <future>
#include <numeric>
#include <optional>
#include <random>
#include <set>

#include "base/side_job.h"
#include "server/services/shared_writes.h"

namespace kuralim::server {
namespace {

using namespace testing;
using namespace std::chrono_literals;

/// Long enough for any loaded machine; only a change that waits for another's preparation takes it.
constexpr auto kPatience = 60s;

/// A change still being prepared, such as a post whose note is syncing, goes into no batch, and no batch waits for
/// it: the writer would otherwise commit its note while the note's own thread still syncs it.
TEST(SharedWrites, AChangeBeingPreparedGoesIntoALaterBatchAndHoldsUpNone) {
    using Writes = SharedWrites<int, std::string>;
    Writes writes;
    std::mutex fileLock;
    const int file = 0;
    std::mutex batchesLock;
    std::vector<std::vector<std::string>> batches;
    const Writes::Writer write = [&](const std::vector<Writes::Waiting*>& batch) {
        const std::lock_guard guard(batchesLock);
        batches.emplace_back();
        for (const Writes::Waiting* each : batch) {
            batches.back().push_back(each->change);
        }
        return Status();
    };

    std::promise<void> waiting;
    std::promise<void> prepared;
    SideJob<Status> preparing([&] {
        return writes.make(file, fileLock, "prepared later", write, [&] {
            waiting.set_value();
            prepared.get_future().wait();
        });
    });
    ASSERT_EQ(waiting.get_future().wait_for(kPatience), std::future_status::ready);
    std::future<Status> ready =
        std::async(std::launch::async, [&] { return writes.make(file, fileLock, "ready", write); });
    const bool isWrittenAlone = ready.wait_for(kPatience) == std::future_status::ready;
    prepared.set_value();
    ASSERT_TRUE(isWrittenAlone);
    EXPECT_TRUE(ready.get());
    EXPECT_TRUE(preparing.Take());
    EXPECT_THAT(batches, ElementsAre(ElementsAre("ready"), ElementsAre("prepared later")));
}

/// Many changes for two files, some of them prepared at length: each one's thread is woken for the batch that holds it,
/// or to write the next one, however they interleave, so that every change is written once and none waits forever.
TEST(SharedWrites, EveryChangeIsWrittenOnceAndEachWaiterIsWokenForIt) {
    constexpr int kThreads = 12;
    constexpr int kChanges = 40;
    using Writes = SharedWrites<int, int>;
    struct Shared {
        Writes writes;
        std::array<std::mutex, 2> fileLocks;
        const std::array<int, 2> files{0, 1};
        std::mutex lock;  ///< Guards the rest.
        std::vector<int> written;
        std::set<int> prepared;
        bool isAnyUnprepared = false;
        int done = 0;
        std::condition_variable allDone;
    };
    // Left to the threads if one never returns, so that the failure is told instead of waited for.
    const auto shared = std::make_shared<Shared>();
    for (int thread = 0; thread < kThreads; ++thread) {
        std::thread([shared, thread] {
            std::minstd_rand random(thread + 1);
            for (int each = 0; each < kChanges; ++each) {
                const int change = thread * kChanges + each;
                const int file = static_cast<int>(random() % 2);
                const Writes::Writer write = [&](const std::vector<Writes::Waiting*>& batch) {
                    // Long enough for others to come meanwhile.
                    for (int turn = 0; turn < 200; ++turn) {
                        std::this_thread::yield();
                    }
                    const std::lock_guard guard(shared->lock);
                    for (const Writes::Waiting* waiting : batch) {
                        shared->written.push_back(waiting->change);
                        shared->isAnyUnprepared |=
                            waiting->change % 3 == 0 && !shared->prepared.contains(waiting->change);
                    }
                    return Status();
                };
                std::function<void()> meanwhile;
                if (change % 3 == 0) {
                    const int turns = static_cast<int>(random() % 200);
                    meanwhile = [&, turns, change] {
                        for (int turn = 0; turn < turns; ++turn) {
                            std::this_thread::yield();
                        }
                        const std::lock_guard guard(shared->lock);
                        shared->prepared.insert(change);
                    };
                }
                shared->writes.make(shared->files[file], shared->fileLocks[file], change, write, meanwhile).Ignore();
            }
            const std::lock_guard guard(shared->lock);
            ++shared->done;
            shared->allDone.notify_one();
        }).detach();
    }
    std::unique_lock guard(shared->lock);
    ASSERT_TRUE(shared->allDone.wait_for(guard, kPatience, [&] { return shared->done == kThreads; }))
        << shared->done << " of " << kThreads << " threads returned";
    std::ranges::sort(shared->written);
    std::vector<int> expected(kThreads * kChanges);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(shared->written, expected);
    EXPECT_FALSE(shared->isAnyUnprepared);
}

/// A writer short of memory throws in the middle of a batch: every change of that batch throws too, since nobody knows
/// what was written, instead of waiting forever for a batch that ends no more; and the file's next change is written.
TEST(SharedWrites, AWriterThatThrowsThrowsInEachChangeOfItsBatchAndTheNextIsStillWritten) {
    using Writes = SharedWrites<int, std::string>;
    struct Shared {
        Writes writes;
        std::mutex fileLock;
        const int file = 0;
        std::mutex lock;  ///< Guards the rest.
        std::vector<std::string> written;
        std::vector<std::string> thrown;
        bool isFirstWriting = false;
        int registered = 0;
        int returned = 0;
        std::condition_variable changed;

        bool wait_for(const std::function<bool()>& condition) {
            std::unique_lock guard(lock);
            return changed.wait_for(guard, kPatience, condition);
        }
    };
    // Left to the threads if one never returns, so that the failure is told instead of waited for.
    const auto shared = std::make_shared<Shared>();
    const auto make = [shared](const std::string& change, const std::function<void()>& meanwhile,
                               const std::function<void()>& before) {
        std::thread([=] {
            const Writes::Writer write = [&](const std::vector<Writes::Waiting*>& batch) {
                if (before) {
                    before();
                }
                const std::lock_guard guard(shared->lock);
                for (const Writes::Waiting* each : batch) {
                    if (each->change.starts_with("failing")) {
                        throw std::bad_alloc();
                    }
                    shared->written.push_back(each->change);
                }
                return Status();
            };
            std::optional<std::string> thrown;
            try {
                shared->writes.make(shared->file, shared->fileLock, change, write, meanwhile).Ignore();
            } catch (const std::bad_alloc&) {
                thrown = change;
            }
            const std::lock_guard guard(shared->lock);
            if (thrown) {
                shared->thrown.push_back(*thrown);
            }
            ++shared->returned;
            shared->changed.notify_all();
        }).detach();
    };
    // The first batch is written until two failing changes wait behind it, so that one batch most likely takes both.
    make("first", {}, [shared] {
        {
            const std::lock_guard guard(shared->lock);
            shared->isFirstWriting = true;
            shared->changed.notify_all();
        }
        shared->wait_for([&] { return shared->registered == 2; });
    });
    ASSERT_TRUE(shared->wait_for([&] { return shared->isFirstWriting; }));
    for (const char* failing : {"failing 1", "failing 2"}) {
        make(failing,
             [shared] {
                 const std::lock_guard guard(shared->lock);
                 ++shared->registered;
                 shared->changed.notify_all();
             },
             {});
    }
    ASSERT_TRUE(shared->wait_for([&] { return shared->returned == 3; })) << shared->returned << " of 3 returned";
    make("next", {}, {});
    ASSERT_TRUE(shared->wait_for([&] { return shared->returned == 4; }))
        << "the change after the failed batch never returned";
    const std::lock_guard guard(shared->lock);
    EXPECT_THAT(shared->written, ElementsAre("first", "next"));
    EXPECT_THAT(shared->thrown, UnorderedElementsAre("failing 1", "failing 2"));
}

}  // namespace
}  // namespace kuralim::server
