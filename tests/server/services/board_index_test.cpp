// What is kept beside a board's posts, the counts of its readers and its posts by message id, must after every kind of
// change be what a walk over all the posts gives.

#include <gmock/gmock.h>

#include <functional>
#include <new>
#include <optional>
#include <random>
#include <string>

#include "base/disk_seam.h"
#include "base/files.h"
#include "formats/board_files.h"
#include "formats/roster_file.h"
#include "formats/tagged_record.h"
#include "kit/failing_disk.h"
#include "kit/failing_memory.h"
#include "kit/school.h"
#include "server/services/boards/board_marks.h"
#include "server/services/boards/boards.h"
#include "server/services/boards/post_census.h"

namespace kuralim::server {
namespace {

using namespace testing;

/// What the counts were before they were kept: a walk over every post.
PostCounts Walk(const board_record& board, const ReadRanges& read, const user_record* remover) {
    PostCounts counts;
    const std::lock_guard guard(board.lock);
    for (const auto& [number, post] : board.posts()) {
        if (!remover || remover->teacher || is_author(*remover, post)) {
            ++counts.posts;
            counts.unread += read.contains(number) ? 0 : 1;
        }
    }
    return counts;
}

/// What a post list shows of the posts.
std::vector<std::pair<std::int32_t, Sjis>> Values(const std::map<std::int32_t, PostEntry>& posts) {
    std::vector<std::pair<std::int32_t, Sjis>> values;
    for (const auto& [number, post] : posts) {
        values.emplace_back(number, post.Value());
    }
    return values;
}

struct Reader {
    UserPtr user;
    ReaderMarks marks;
};

void ExpectCountsOfAWalk(const board_record& board, std::vector<Reader>& readers) {
    for (Reader& reader : readers) {
        const ReadRanges& read = reader.marks.of(board).read;
        const PostCounts all = reader.marks.bbs_count_unread(board);
        const PostCounts walked = Walk(board, read, nullptr);
        EXPECT_EQ(std::pair(all.posts, all.unread), std::pair(walked.posts, walked.unread)) << reader.user->id;
        const PostCounts removable = reader.marks.bbs_count_deletable(board, *reader.user);
        const PostCounts walkedRemovable = Walk(board, read, reader.user.get());
        EXPECT_EQ(std::pair(removable.posts, removable.unread),
                  std::pair(walkedRemovable.posts, walkedRemovable.unread))
            << reader.user->id;
    }
}

class BoardCounts : public Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(server.config.load(school.Programs()));
        ASSERT_FALSE(server.roster.roster_load(school.Programs() / kRosterFileName, server.debugLog));
        for (const std::int32_t member : {kit::kPupil, kit::kClassmate, kit::kTeacher}) {
            readers.push_back({server.roster.find_user_by_class_number(static_cast<std::uint32_t>(member)), {}});
        }
    }

    board_record& Board() const { return *boards.directory().whole_school_board(); }
    Profile File() const { return Profile(BoardFile(school.KuralimPath(), Board().shortName)); }
    static Sjis AuthorOf(const Reader& reader) { return Format("%06lu", reader.user->id); }
    static PostEntry Entry(const Sjis& author, const Sjis& title) {
        return {author, 0, *TaggedRecord{{"DATE", "20250610080000"}, {"TITL", title}}.Build()};
    }

    std::int32_t Post(const Reader& author, TaggedRecord record) {
        const Result<std::int32_t> number =
            boards.add_post(Board(), AuthorOf(author), record, copied_note(school.Root() / "none.NTD"));
        EXPECT_TRUE(number);
        return number.ValueOr(0);
    }
    /// As another program would write it, which the server does not see until it takes the entry from the file.
    void PutIntoFile(std::int32_t number, const PostEntry& post) const {
        ASSERT_TRUE(File().Set(kPostSection, PostKey(number), post.Value()));
    }
    /// Posts 1 and 2, never read, in the file that the server loads afresh.
    void LoadTwoPosts() {
        IniText file;
        for (const std::int32_t number : {1, 2}) {
            file.Set(kPostSection, PostKey(number), Entry(AuthorOf(readers[0]), "題").Value());
        }
        file.SetInt(kPostSection, "End", 2);
        school.Put(BoardFile(school.KuralimPath(), "B0001"), file.Text());
        boards.load();
    }
    std::int32_t ReadCountInFile(std::int32_t number) const {
        const std::optional<PostEntry> entry = PostEntry::Parse(File().Read()->Get(kPostSection, PostKey(number)));
        return entry ? entry->readCount : -1;
    }
    void CountsAgree(const char* after) {
        SCOPED_TRACE(after);
        ExpectCountsOfAWalk(Board(), readers);
    }

    kit::School school;
    Server server;
    Spool spool{server};
    Boards boards{server, spool};
    std::vector<Reader> readers;
};

TEST_F(BoardCounts, FollowEveryKindOfChangeAsAWalkWouldCount) {
    Reader& pupil = readers[0];
    Reader& classmate = readers[1];
    Reader& teacher = readers[2];
    IniText file;
    for (int number = 1; number <= 30; ++number) {
        const Sjis author = number % 3 == 0 ? Sjis(kInternetAuthor) : AuthorOf(readers[number % 3 - 1]);
        file.Set(kPostSection, PostKey(number), Entry(author, Format("かんさつ %d", number)).Value());
    }
    file.SetInt(kPostSection, "End", 30);
    school.Put(BoardFile(school.KuralimPath(), "B0001"), file.Text());
    boards.load();
    for (Reader& reader : readers) {
        for (const std::int32_t number : {2, 3, 4, 5, 6, 20}) {
            reader.marks.AddBBSRead(Board(), number + static_cast<std::int32_t>(reader.user->id % 2));
        }
    }
    CountsAgree("a first count");

    const std::int32_t own = Post(pupil, {{"TITL", "じぶんの"}});
    CountsAgree("a post");
    Post(classmate, {{"TITL", "Re: じぶんの"}, {"IRPY", "20250610.B0001.31@0300000001"}});
    CountsAgree("a reply");

    ASSERT_TRUE(boards.remove_post(Board(), 4, RemovalNotice::Never));
    ASSERT_TRUE(boards.remove_post(Board(), own, RemovalNotice::Never));
    CountsAgree("removals");

    // Also of the removed post and of one that never was.
    for (Reader& reader : readers) {
        for (const std::int32_t number : {9, 11, 25, own, 500}) {
            EXPECT_TRUE(reader.marks.AddBBSRead(Board(), number));
        }
    }
    CountsAgree("readings");

    // Another program gives the pupil's post 7 to the classmate and adds one; the server takes the entries when it
    // changes them. Post 10's new author comes with a reading, which the server writes back with the entry that the
    // file holds.
    PutIntoFile(7, Entry(AuthorOf(classmate), "書きかえた"));
    PutIntoFile(10, Entry(AuthorOf(teacher), "書きかえた"));
    PutIntoFile(40, Entry(AuthorOf(classmate), "手で足した"));
    for (const std::int32_t number : {7, 40}) {
        ASSERT_TRUE(boards.change_post(Board(), number, [](PostEntry&) { return true; }));
    }
    boards.count_reading(Board(), 10);
    boards.write_readings();
    ASSERT_EQ(Board().posts().at(10).author, AuthorOf(teacher));
    CountsAgree("another program's changes taken from the file");

    // Kept counts of the board before the reload must not pass for the new one's.
    ASSERT_TRUE(File().Remove(kPostSection, PostKey(1)));
    PutIntoFile(2, Entry(AuthorOf(pupil), "書きかえた"));
    boards.load();
    CountsAgree("a reload");
    Post(teacher, {{"TITL", "おしらせ"}});
    CountsAgree("a post after the reload");
}

/// Another program writes the file past the server; whichever of the server's writes of it comes next, the posts, the
/// counts and the posts by message id are those of the file.
TEST_F(BoardCounts, AreThoseOfTheFileAfterAnotherProgramsChangeAtTheNextWriteOfIt) {
    school.SetSystem("BBS", "HoldDates", "20000");
    ASSERT_FALSE(server.config.load(school.Programs()));
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"a post",
         [&] {
             Post(readers[1], {{"TITL", "つぎの"}});
         }},
        {"a reading",
         [&] {
             boards.count_reading(Board(), 1);
             boards.write_readings();
         }},
        {"removals",
         [&] {
             EXPECT_FALSE(boards.remove_post(Board(), 2, RemovalNotice::Never));
             EXPECT_TRUE(boards.remove_post(Board(), 1, RemovalNotice::Never));
         }},
        {"the purge", [&] { boards.dbpack_boards(); }},
    };
    for (const auto& [write, make] : writes) {
        SCOPED_TRACE(write);
        IniText file;
        for (int number = 1; number <= 6; ++number) {
            file.Set(kPostSection, PostKey(number), Entry(AuthorOf(readers[number % 2]), "題").Value());
        }
        file.SetInt(kPostSection, "End", 6);
        school.Put(BoardFile(school.KuralimPath(), "B0001"), file.Text());
        boards.load();
        for (Reader& reader : readers) {
            reader.marks = {};
            reader.marks.AddBBSRead(Board(), 3);
        }
        CountsAgree("the load");
        ASSERT_FALSE(Board().post_with_id("20250610.B0001.9@0399999999"));
        Post(readers[0], {{"TITL", "まえの"}});

        // A post added with another school's message id, one removed, one renamed as removed, one given another
        // author and title.
        file = *File().Read();
        TaggedRecord added = TaggedRecord::From(Entry(AuthorOf(readers[1]), "足した").record);
        added["MSGI"] = "20250610.B0001.9@0399999999";
        file.Set(kPostSection, PostKey(9), PostEntry{kInternetAuthor, 0, *added.Build()}.Value());
        file.Remove(kPostSection, PostKey(2));
        file.Set(kPostSection, "DEL0000003", *file.Find(kPostSection, PostKey(3)));
        file.Remove(kPostSection, PostKey(3));
        file.Set(kPostSection, PostKey(4), Entry(AuthorOf(readers[0]), "書きかえた").Value());
        school.Put(BoardFile(school.KuralimPath(), "B0001"), file.Text());

        make();
        const std::lock_guard writing(Board().file_lock);
        EXPECT_EQ(Values(Board().posts()), Values(ReadPosts(*File().Read())));
        EXPECT_FALSE(File().Read()->Find(kPostSection, "DEL0000002"));
        CountsAgree(write);
        const std::lock_guard guard(Board().lock);
        EXPECT_EQ(Board().post_with_id("20250610.B0001.9@0399999999"), 9);
    }
}

/// The board changes many times between two lists, more than its census keeps, and is loaded again; the readers read
/// along.
TEST_F(BoardCounts, AreThoseOfAWalkUnderSeededChanges) {
    boards.load();
    board_record& board = Board();
    std::mt19937 random(20251230);
    const auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    const std::vector<Sjis> authors = {AuthorOf(readers[0]), AuthorOf(readers[1]), kInternetAuthor, "000077"};
    for (int round = 0; round < 40; ++round) {
        const int changes = round % 10 == 9 ? 3000 : pick(20);
        for (int change = 0; change < changes; ++change) {
            const auto number = static_cast<std::int32_t>(1 + pick(300));
            const std::lock_guard guard(board.lock);
            if (pick(3) == 0) {
                board.drop_post(number);
            } else {
                board.put_post(number, Entry(authors[static_cast<std::size_t>(pick(4))], "題"));
            }
        }
        if (round % 13 == 12) {
            const std::lock_guard guard(board.lock);
            std::map<std::int32_t, PostEntry> posts = board.posts();
            posts.erase(posts.begin(), posts.lower_bound(100));
            board.load_posts(std::move(posts));
        }
        for (int reading = pick(10); reading > 0; --reading) {
            readers[static_cast<std::size_t>(pick(3))].marks.AddBBSRead(board, 1 + pick(300));
        }
        SCOPED_TRACE(round);
        ExpectCountsOfAWalk(board, readers);
    }
}

TEST(MessageIds, FindTheLowestNumberedPostAsAWalkWouldUnderSeededChanges) {
    const std::vector<Sjis> ids = {"", "20250610.B0001.1@0300000001", "20250610.B0001.2@0300000001", "x@far.example"};
    const auto entry = [](const Sjis& id, std::int32_t readCount) {
        TaggedRecord record = {{"TITL", "題"}};
        if (!id.empty()) {
            record["MSGI"] = id;
        }
        return PostEntry{"000001", readCount, *record.Build()};
    };
    const auto walk = [](const board_record& board, const Sjis& id) -> std::optional<std::int32_t> {
        for (const auto& [number, post] : board.posts()) {
            if (!id.empty() && TaggedRecord::From(post.record).Get("MSGI") == id) {
                return number;
            }
        }
        return std::nullopt;
    };
    board_record board;
    std::mt19937 random(1230);
    const auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    // Asked from the fifth round on, so that the first rounds change posts before anything is kept of them.
    for (int round = 0; round < 60; ++round) {
        for (int change = pick(8); change > 0; --change) {
            const auto number = static_cast<std::int32_t>(1 + pick(40));
            const Sjis& id = ids[static_cast<std::size_t>(pick(3))];
            switch (pick(4)) {
            case 0: board.drop_post(number); break;
            case 1:
                if (const auto post = board.posts().find(number); post != board.posts().end()) {
                    board.put_post(number, {post->second.author, post->second.readCount + 1, post->second.record});
                }
                break;
            default: board.put_post(number, entry(id, 0));
            }
        }
        if (round % 17 == 16) {
            std::map<std::int32_t, PostEntry> posts = board.posts();
            posts.erase(posts.begin(), posts.lower_bound(10));
            posts[5] = entry(ids[static_cast<std::size_t>(round % 3)], 0);
            board.load_posts(std::move(posts));
        }
        for (const Sjis& id : ids) {
            if (round >= 4) {
                EXPECT_EQ(board.post_with_id(id), walk(board, id)) << round << " " << id;
            }
        }
    }
}

TEST(PostCensus, GivesEveryChangeSinceAStampOrNone) {
    PostCensus census;
    std::vector<std::uint64_t> stamps = {census.stamp()};
    for (std::int32_t number = 1; number <= 5000; ++number) {
        census.came(number, std::nullopt);
        stamps.push_back(census.stamp());
    }
    std::size_t kept = 0;
    for (std::size_t at = 0; at < stamps.size(); ++at) {
        if (const auto changes = census.since(stamps[at])) {
            ASSERT_EQ(changes->size(), stamps.size() - 1 - at) << at;
            EXPECT_TRUE(changes->empty() || changes->front().number == static_cast<std::int32_t>(at + 1)) << at;
            ++kept;
        } else {
            EXPECT_EQ(kept, 0U) << "a stamp after one that is kept, " << at;
        }
    }
    EXPECT_GE(kept, 1024U);
    census.reset({});
    EXPECT_FALSE(census.since(stamps.back()));
}

TEST(ReadRanges, CountTheNumbersTheyHoldWhicheverIsLonger) {
    const std::vector<std::int32_t> sorted = {1, 2, 3, 5, 8, 13, 21, 34, 55};
    const struct {
        Sjis ranges;
        std::size_t held;
    } cases[] = {{"", 0}, {"1-3", 3}, {"4", 0}, {"2-5,7-9,20-40,56-99", 6}, {"1,3,5,7,9,11,13,15,17,19,21", 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(ReadRanges::parse(c.ranges).count_in(sorted), c.held) << c.ranges;
    }
}

/// The readings taken into a write of the board that fails, as on a full disk, wait for the next write, whether the
/// write was the readings' own, a post's or a removal's: none is lost, none counted twice.
TEST_F(BoardCounts, ReadingsOfAWriteThatFailsAreWrittenByTheNext) {
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"the readings' own", [&] { boards.write_readings(); }},
        {"a post",
         [&] {
             TaggedRecord record{{"TITL", "つぎの"}};
             EXPECT_FALSE(
                 boards.add_post(Board(), AuthorOf(readers[1]), record, copied_note(school.Root() / "none.NTD")));
         }},
        {"a removal", [&] { EXPECT_FALSE(boards.remove_post(Board(), 2, RemovalNotice::Never)); }},
    };
    for (const auto& [write, make] : writes) {
        SCOPED_TRACE(write);
        LoadTwoPosts();
        {
            const kit::FailingDisk full({.within = BoardFile(school.KuralimPath(), "B0001").Parent().Native()});
            for (const std::int32_t number : {1, 1, 2}) {
                boards.count_reading(Board(), number);
            }
            make();
            EXPECT_TRUE(full.Struck());
        }
        boards.write_readings();
        EXPECT_EQ(ReadCountInFile(1), 2);
        EXPECT_EQ(ReadCountInFile(2), 1);
    }
}

/// A write of the readings, or a removal that takes them along, that runs out of memory at any step up to its rename,
/// as it reads, parses or writes the file, or takes the readings in: each reading is in the file once when the next
/// write is done. What comes after the rename keeps the posts in step or ends the server.
TEST_F(BoardCounts, ReadingsOfAWriteThatRunsOutOfMemoryAtAnyStepAreWrittenOnce) {
    if (!kit::FailingAllocations::kWorks) {
        GTEST_SKIP() << "a sanitizer's operator new stands in the kit's";
    }
    const struct {
        const char* what;
        std::function<void()> write;
    } writes[] = {
        {"a write of the readings", [&] { boards.write_readings(); }},
        {"a removal of post 2", [&] { boards.remove_post(Board(), 2, RemovalNotice::Never).Ignore(); }},
    };
    for (const auto& [what, write] : writes) {
        for (int after = 0, struck = 1; struck > 0; ++after) {
            SCOPED_TRACE(std::string(what) + ": " + std::to_string(after) + " allocations, then none");
            LoadTwoPosts();
            for (const std::int32_t number : {1, 1, 2}) {
                boards.count_reading(Board(), number);
            }
            {
                const std::shared_ptr<void> unguarded(nullptr, [](void*) { SetDiskGuard({}); });
                const kit::FailingAllocations shortOfMemory(after);
                SetDiskGuard([&](DiskStep step, const std::string&) {
                    if (step == DiskStep::Rename) {
                        shortOfMemory.End();
                    }
                    return Status();
                });
                try {
                    write();
                } catch (const std::bad_alloc&) {
                    // Tried again below.
                }
                struck = shortOfMemory.Struck() ? 1 : 0;
            }
            boards.write_readings();
            ASSERT_EQ(ReadCountInFile(1), 2);
            // A removed post keeps its count in its removed entry.
            const auto file = File().Read();
            const Sjis secondKey = file->Find(kPostSection, PostKey(2)) ? PostKey(2) : Format("DEL%07d", 2);
            const std::optional<PostEntry> second = PostEntry::Parse(file->Get(kPostSection, secondKey));
            ASSERT_TRUE(second);
            ASSERT_EQ(second->readCount, 1);
        }
    }
}

}  // namespace
}  // namespace kuralim::server
