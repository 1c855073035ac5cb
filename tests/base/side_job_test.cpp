#include "base/side_job.h"

#include <gmock/gmock.h>

#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "kit/run_of_its_own.h"

namespace kuralim {
namespace {

// Under the thread checker these also show that what was made on the side is seen whole by the taker.
TEST(SideJob, HandsOverWhatItMadeOnceAndWhatItThrew) {
    SideJob<std::vector<std::string>> made([] { return std::vector<std::string>(1000, "あ"); });
    EXPECT_TRUE(made.IsBegun());
    EXPECT_EQ(made.Take().size(), 1000u);
    EXPECT_FALSE(made.IsBegun());

    SideJob<int> failed([]() -> int { throw std::runtime_error("壊れた"); });
    EXPECT_THROW(failed.Take(), std::runtime_error);
    EXPECT_FALSE(SideJob<int>().IsBegun());
}

void MakesTheValueHereWhereNoThreadCanStart() {
    const kit::NoRoomForThreads noRoom;
    std::thread::id maker;
    SideJob<std::string> made(SideJob<std::string>::OrHere(), [&maker] {
        maker = std::this_thread::get_id();
        return std::string("頁");
    });
    EXPECT_TRUE(made.IsDone());
    EXPECT_EQ(made.Take(), "頁");
    EXPECT_EQ(maker, std::this_thread::get_id());
    SideJob<int> failed(SideJob<int>::OrHere(), []() -> int { throw std::runtime_error("壊れた"); });
    EXPECT_THROW(failed.Take(), std::runtime_error);
    // Callers that tell the failure themselves still learn of it.
    EXPECT_THROW(SideJob<void>([] {}), std::system_error);
}

TEST(SideJob, WorkThatMayBeDoneHereIsDoneOnTheCallersThreadWhereNoThreadCanStart) {
    kit::InARunShortOfAddressSpace(MakesTheValueHereWhereNoThreadCanStart);
}

TEST(Handover, TheTakerWaitsUntilTheValueIsGivenAndTheGiverMayGoOn) {
    Handover<std::string> first = Handover<std::string>::Expect();
    Handover<std::string> second = Handover<std::string>::Expect();
    Handover<void*> released = Handover<void*>::Expect();
    std::jthread giver([=]() mutable {
        first.Give("先");
        // The first is taken while this thread still has work to do.
        released.Take();
        second.Give("後");
    });
    EXPECT_EQ(first.Take(), "先");
    EXPECT_FALSE(second.IsGiven());
    EXPECT_FALSE(first.IsExpected());
    released.Give(nullptr);
    EXPECT_EQ(second.Take(), "後");
}

}  // namespace
}  // namespace kuralim
