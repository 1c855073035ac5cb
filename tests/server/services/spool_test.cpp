#include <gmock/gmock.h>

#include <filesystem>
#include <new>

#include "base/files.h"
#include "formats/tagged_record.h"
#include "kit/failing_memory.h"
#include "kit/school.h"
#include "server/services/spool.h"

namespace kuralim::server {
namespace {

/// A spool of a school whose sets run short of memory.
class SpoolShortOfMemory : public testing::Test {
protected:
    void SetUp() override {
        if (!kit::FailingAllocations::kWorks) {
            GTEST_SKIP() << "a sanitizer's operator new stands in the kit's";
        }
        ASSERT_FALSE(server.config.load(school.Programs()));
    }

    const kit::School school;
    Server server;
    Spool spool{server};
    const Sjis header = *TaggedRecord{{"TOXI", "friend@far.example"}, {"TITL", "t"}}.Build();
};

// Once the caller's own step before the marker has been taken, such as the sender's copy of a mail, the set is marked
// and told so, however short of memory: a throw would have the caller take its step for not taken, and the sender
// send again a mail that goes out.
TEST_F(SpoolShortOfMemory, ASetIsMarkedAndToldSoWhateverMemoryIsLeftOnceTheCallersStepIsTaken) {
    for (const std::optional<int> failures : {std::optional<int>(), std::optional<int>(1)}) {
        SCOPED_TRACE(failures ? "one allocation fails" : "every allocation fails");
        std::optional<kit::FailingAllocations> shortOfMemory;
        Status written = Status::Error(EINVAL);
        bool threw = false;
        try {
            written = spool.write_set(SpoolFolder::Send, header, {}, [&] {
                shortOfMemory.emplace(0, failures);
                return Status();
            });
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        ASSERT_TRUE(shortOfMemory);
        shortOfMemory.reset();
        EXPECT_FALSE(threw);
        EXPECT_TRUE(written);
        // Marked, and so listed.
        EXPECT_EQ(SpoolSet::List(spool.folder(SpoolFolder::Send)).size(), failures ? 2U : 1U);
    }
}

// The caller's step before the marker fails, or throws, and memory stays short as the set is taken back: nothing of
// the set is left, where an unmarked set would stay for good.
TEST_F(SpoolShortOfMemory, ASetWhoseCallersStepFailsShortOfMemoryLeavesNothing) {
    const NoteWriter note = [](const Path& path) { return ReplaceFile(path, "note"); };
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "the step throws" : "the step fails");
        std::optional<kit::FailingAllocations> shortOfMemory;
        Status written;
        bool threw = false;
        try {
            written = spool.write_set(SpoolFolder::Send, header, note, [&] {
                shortOfMemory.emplace(0);
                if (throws) {
                    throw std::bad_alloc();
                }
                return Status::Error(ENOSPC);
            });
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        shortOfMemory.reset();
        EXPECT_EQ(threw, throws);
        EXPECT_EQ(written.IsDiskFull(), !throws);
        // Every file there, a temporary one too.
        EXPECT_TRUE(std::filesystem::is_empty(spool.folder(SpoolFolder::Send).Native()));
    }
}

}  // namespace
}  // namespace kuralim::server
