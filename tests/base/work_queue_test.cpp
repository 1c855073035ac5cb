#include "base/work_queue.h"

#include <gmock/gmock.h>

#include <atomic>
#include <future>
#include <memory>
#include <new>
#include <thread>

#include "kit/failing_memory.h"
#include "kit/run_of_its_own.h"

namespace kuralim {
namespace {

const WorkQueue::FailureReport NoFailure = [](const std::string& reason) { ADD_FAILURE() << reason; };

/// One worker, held in a first job while the others are given, so that their order is the queue's alone.
TEST(WorkQueue, TakesTheHighestPriorityFirstAndOneOfEqualPriorityInTurn) {
    std::vector<int> done;
    std::promise<void> go;
    std::promise<void> started;
    WorkQueue queue(1, NoFailure);
    queue.Post([&, holding = go.get_future().share()] {
        started.set_value();
        holding.wait();
    });
    started.get_future().wait();
    for (const auto& [job, priority] : {std::pair(1, 0), {2, 2}, {3, 1}, {4, 2}, {5, 0}}) {
        queue.Post([&done, job = job] { done.push_back(job); }, priority);
    }
    go.set_value();
    queue.WaitForDone();
    EXPECT_THAT(done, testing::ElementsAre(2, 4, 3, 1, 5));

    // Dropped jobs never run; the one running ends, and the queue takes new ones.
    std::promise<void> again;
    std::promise<void> startedAgain;
    queue.Post([&, holding = again.get_future().share()] {
        startedAgain.set_value();
        holding.wait();
        done.push_back(6);
    });
    startedAgain.get_future().wait();
    queue.Post([&done] { done.push_back(7); });
    queue.ClearPending();
    again.set_value();
    queue.Post([&done] { done.push_back(8); });
    queue.WaitForDone();
    EXPECT_THAT(done, testing::ElementsAre(2, 4, 3, 1, 5, 6, 8));
}

TEST(WorkQueue, RunsAsManyJobsAtOnceAsItHasWorkers) {
    constexpr auto kPatience = std::chrono::seconds(30);
    std::atomic<int> arrived = 0;
    std::promise<void> allThere;
    const std::shared_future<void> together = allThere.get_future().share();
    WorkQueue queue(3, NoFailure);
    for (int job = 0; job < 3; ++job) {
        // Each waits for the others, which they can only join on workers of their own.
        queue.Post([&, together] {
            if (++arrived == 3) {
                allThere.set_value();
            }
            together.wait_for(kPatience);
        });
    }
    EXPECT_EQ(together.wait_for(kPatience), std::future_status::ready);
    queue.WaitForDone();
}

TEST(WorkQueue, AJobThatThrowsIsReportedAndTheOthersStillRun) {
    std::vector<int> done;
    std::vector<std::string> reported;
    WorkQueue queue(1, [&reported](const std::string& reason) { reported.push_back(reason); });
    queue.Post([] { throw std::bad_alloc(); });
    queue.Post([&done] { done.push_back(1); });
    queue.WaitForDone();
    queue.Post([&done] { done.push_back(2); });
    queue.Post([] { throw 7; });
    queue.WaitForDone();
    EXPECT_THAT(done, testing::ElementsAre(1, 2));
    EXPECT_THAT(reported, testing::ElementsAre(std::bad_alloc().what(), "不明な例外"));
}

TEST(WorkQueue, GoesOnlyWhenTheRunningJobHasEndedAndDropsTheWaitingOnes) {
    std::promise<void> go;
    std::promise<void> dropped;
    // Lets the running job end once the going queue has dropped the waiting one, or after long if it never does.
    const std::jthread later([&go, hasDropped = dropped.get_future()] {
        hasDropped.wait_for(std::chrono::seconds(10));
        go.set_value();
    });
    std::atomic<bool> ended = false;
    std::atomic<bool> waitingRan = false;
    {
        std::promise<void> started;
        WorkQueue queue(1, NoFailure);
        queue.Post([&, holding = go.get_future().share()] {
            started.set_value();
            holding.wait();
            ended = true;
        });
        started.get_future().wait();
        // Its last copy goes with the job, run or dropped.
        const std::shared_ptr<int> onDrop(new int(0), [&dropped](const int* held) {
            delete held;
            dropped.set_value();
        });
        queue.Post([&waitingRan, onDrop] { waitingRan = true; });
    }
    EXPECT_TRUE(ended);
    EXPECT_FALSE(waitingRan);
}

void DoesTheJobsHereWhereNoWorkerCanStart() {
    std::vector<std::pair<int, std::thread::id>> done;
    std::vector<std::string> reported;
    WorkQueue queue(2, [&reported](const std::string& reason) { reported.push_back(reason); });
    {
        const kit::NoRoomForThreads noRoom;
        queue.Post([&done] { done.emplace_back(1, std::this_thread::get_id()); });
        queue.Post([] { throw std::bad_alloc(); });
        // A job may give another, as a batch of its own.
        queue.Post([&] { queue.Post([&done] { done.emplace_back(2, std::this_thread::get_id()); }); });
        queue.WaitForDone();
    }
    const auto here = std::this_thread::get_id();
    EXPECT_THAT(done, testing::ElementsAre(std::pair(1, here), std::pair(2, here)));
    EXPECT_THAT(reported, testing::ElementsAre(std::bad_alloc().what()));
    // With the room back, the workers start.
    queue.Post([&done] { done.emplace_back(3, std::this_thread::get_id()); });
    queue.WaitForDone();
    ASSERT_THAT(done, testing::SizeIs(3));
    EXPECT_NE(done.back().second, here);
}

TEST(WorkQueue, JobsWhoseWorkersCannotStartAreDoneOnTheCallersThread) {
    kit::InARunShortOfAddressSpace(DoesTheJobsHereWhereNoWorkerCanStart);
}

}  // namespace
}  // namespace kuralim
