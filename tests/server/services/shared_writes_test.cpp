#include <gmock/gmock.h>

#include <future>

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

}  // namespace
}  // namespace kuralim::server
