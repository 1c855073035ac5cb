
#include <sys/file.h>

#include <new>
#include <optional>
#include <random>
#include <set>

#include "base/side_job.h"
#include "kit/failing_disk.h"
#include "kit/failing_memory.h"
#include "kit/run_of_its_own.h"
#include "kit/waiting.h"
#include "served_school.h"
#include "server/services/boards/boards.h"

namespace kuralim::server {
namespace {

using namespace testing;
using kit::ProtocolClient;

constexpr int kClassBoardGroup = 5;

class BoardCommands : public ServedSchool {
protected:
    static void Post(ProtocolClient& client, const Sjis& title, const Sjis& board = "全校") {
        client.Post(board, {{"TITL", title}}, title.View());
    }
    std::vector<Sjis> BoardsOf(std::int32_t classNumber) {
        return Values(school.Login(classNumber).AskRecords("203 BBS-LIST"), "NAME");
    }
    std::vector<FileInfo> Notes() const { return ListFiles(school.NetworkPath() / "BBS/B0001"); }
};

TEST(ReadRanges, MergeWhereTheyTouch) {
    ReadRanges ranges = ReadRanges::parse("6-9,1-4,12");
    EXPECT_EQ(ranges.text(), "1-4,6-9,12");
    EXPECT_FALSE(ranges.contains(5));
    ranges.add(5, 5);
    ranges.add(11, 11);
    EXPECT_EQ(ranges.text(), "1-9,11-12");
}

TEST(ReadRanges, ADamagedListKeepsEveryMarkItCanAndNoneBelowOneIsWritten) {
    const std::vector<std::pair<Sjis, Sjis>> cases = {
        {"0-5,7", "1-5,7"},  // as a server that took a post numbered 0 wrote it
        {"6-9,1-4,12,0,20", "1-4,6-9,12,20"},
        {"3,x,5", "3,5"},
        {" 3 , 5 - 6\t", "3,5-6"},
        {"-4,8", "8"},
        {"2-3-4,9", "9"},
        {"4-2", "4"},
        {"1,,2", "1-2"},
        {"99999999999,3-99999999999,6", "6"},
        {"3x,1e2,７,7", "7"},
        {"", ""},
    };
    for (const auto& [line, expected] : cases) {
        const Sjis written = ReadRanges::parse(line).text();
        EXPECT_EQ(written, expected) << line.Utf8();
        EXPECT_EQ(ReadRanges::parse(written).text(), expected) << line.Utf8();
    }
    ReadRanges added;
    for (const auto& [first, last] : {std::pair(0, 0), std::pair(-5, 2), std::pair(INT32_MIN, -1), std::pair(9, 8)}) {
        added.add(first, last);
    }
    EXPECT_EQ(added.text(), "1-2");
}

TEST(ReadRanges, HoldWhatWasAddedAboveZeroAndReadBackWhatTheyWrite) {
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int32_t> number(-3, 60);
    for (int round = 0; round < 200; ++round) {
        ReadRanges ranges;
        std::set<std::int32_t> model;
        for (int each = 0; each < 6; ++each) {
            const std::int32_t first = number(random);
            const std::int32_t last = first + number(random) % 5;
            ranges.add(first, last);
            for (std::int32_t n = std::max(first, 1); n <= last; ++n) {
                model.insert(n);
            }
        }
        const ReadRanges again = ReadRanges::parse(ranges.text());
        for (std::int32_t n = -3; n <= 70; ++n) {
            ASSERT_EQ(ranges.contains(n), model.contains(n)) << ranges.text() << " " << n;
            ASSERT_EQ(again.contains(n), model.contains(n)) << ranges.text() << " " << n;
        }
        ASSERT_EQ(again.text(), ranges.text());
    }
}

TEST_F(BoardCommands, PostsUnderKeysTheServerNeverWritesAreLeftAloneAndCostNoReadMark) {
    school.SetSystem("BBS", "HoldDates", "10");
    Start();
    const Path boardFile = BoardFile(school.KuralimPath(), "B0001");
    const Path notes = BoardNoteFolder(school.NetworkPath(), "B0001");
    {
        ProtocolClient pupil = school.Login(kit::kPupil);
        for (const Sjis& title : {Sjis("一"), Sjis("二"), Sjis("三")}) {
            Post(pupil, title);
        }
    }
    // Added by hand, each with a note of the number that its key seems to give; the old one is due for the purge.
    const auto entry = [](const Sjis& file, const Sjis& date) {
        return PostEntry{"030101", 0, *TaggedRecord{{"DATE", date}, {"FILE", file}, {"TITL", file}}.Build()}.Value();
    };
    Sjis text = *ReadText(boardFile);
    for (const Sjis& key : {Sjis("BBS0000000"), Sjis("BBS-000001"), Sjis("BBS 0000002"), Sjis("BBS00000x3")}) {
        text += key + "=" + entry("B" + key.Mid(3), "20250610080000") + "\r\n";
    }
    text += "BBS0000002x=" + entry("B0000002", "20000101000000") + "\r\n";
    text += "BBS0000050=" + entry("B0000050", "20250610080000") + "\r\n";
    school.Put(boardFile, text);
    for (const Sjis& file : {Sjis("B0000000"), Sjis("B0000050")}) {
        school.Put(notes / (file + ".NTD"), file);
    }
    {
        // Taken in at the server's next write of the file, whose End then follows it.
        ProtocolClient pupil = school.Login(kit::kPupil);
        Post(pupil, "四");
        EXPECT_THAT(
            Values(pupil.AskRecords("210 BBS-TOPIC 全校 0"), "FILE"),
            ElementsAre(Sjis("B0000001"), Sjis("B0000002"), Sjis("B0000003"), Sjis("B0000050"), Sjis("B0000051")));
    }
    // Lines of an older list, which took a reading of post 0 in.
    school.Put(school.HomeFolder(kit::kClassmate) / "BBS.LST", "B0001 0-1,x,3\r\n");
    Start();
    {
        ProtocolClient classmate = school.Login(kit::kClassmate);
        EXPECT_THAT(
            Values(classmate.AskRecords("210 BBS-TOPIC 全校 0"), "FILE"),
            ElementsAre(Sjis("B0000001"), Sjis("B0000002"), Sjis("B0000003"), Sjis("B0000050"), Sjis("B0000051")));
        EXPECT_EQ(classmate.Ask("230 BBS-RECIVE 全校 B0000000"), "239 NO_BBS");
        EXPECT_EQ(classmate.Ask("260 BBS-SHIORI 全校 B0000000"), "269 NO");
        EXPECT_EQ(classmate.AskData("230 BBS-RECIVE 全校 B0000050"), "B0000050");
        for (const Sjis& post : {Sjis("B0000002"), Sjis("B0000051")}) {
            classmate.AskData("230 BBS-RECIVE 全校 " + post);
        }
    }
    Start();
    EXPECT_EQ(*ReadText(school.HomeFolder(kit::kClassmate) / "BBS.LST"), "B0001 1-3,50-51\r\n");
    ProtocolClient classmate = school.Login(kit::kClassmate);
    EXPECT_THAT(classmate.AskRecords("203 BBS-LIST"), Contains(AllOf(HasValue("NAME", "全校"), HasValue("NCNT", "0"))));
    // The purge passed over the old entry with the others: post 2, whose number its key seems to give, is whole.
    EXPECT_EQ(classmate.AskData("230 BBS-RECIVE 全校 B0000002"), "二");
    const Sjis stored = *ReadText(boardFile);
    for (const Sjis& key : {Sjis("BBS0000000"), Sjis("BBS-000001"), Sjis("BBS 0000002"), Sjis("BBS0000002x")}) {
        EXPECT_THAT(stored.Utf8(), HasSubstr(("\r\n" + key + "=").Utf8()));
    }
}

TEST_F(BoardCommands, APostPutBeyondEndKeepsItsNumberAfterThePurgeTakesIt) {
    school.SetSystem("BBS", "HoldDates", "10");
    Start();
    const Path boardFile = BoardFile(school.KuralimPath(), "B0001");
    ProtocolClient pupil = school.Login(kit::kPupil);
    Post(pupil, "一");
    // Another program puts an old post beyond End, which the server takes in at its next write.
    const TaggedRecord old = {{"DATE", "20000101000000"}, {"FILE", "B0000003"}, {"TITL", "古い"}};
    school.Put(boardFile, *ReadText(boardFile) + "BBS0000003=" + PostEntry{"030101", 0, *old.Build()}.Value() + "\r\n");
    school.Put(BoardNoteFolder(school.NetworkPath(), "B0001") / "B0000003.NTD", "古い");
    Post(pupil, "二");
    EXPECT_EQ(school.Login(kit::kClassmate).AskData("230 BBS-RECIVE 全校 B0000003"), "古い");
    // The purge at the start deletes it outright; its number, which the classmate has read, is given to nobody.
    Start();
    pupil = school.Login(kit::kPupil);
    Post(pupil, "三");
    ProtocolClient classmate = school.Login(kit::kClassmate);
    EXPECT_THAT(Values(classmate.AskRecords("210 BBS-TOPIC 全校 0"), "FILE"),
                ElementsAre(Sjis("B0000001"), Sjis("B0000004"), Sjis("B0000005")));
    EXPECT_THAT(classmate.AskRecords("203 BBS-LIST"), Contains(AllOf(HasValue("NAME", "全校"), HasValue("NCNT", "3"))));
}

/// An End or a post number that another program wrote near the top of the numbers neither wraps nor has a post written
/// over another: once no number is left, a post is refused.
TEST_F(BoardCommands, AnEndOrANumberAtTheTopOfTheNumbersGivesNoNumberTwice) {
    const Path boardFile = BoardFile(school.KuralimPath(), "B0001");
    Start();
    {
        ProtocolClient pupil = school.Login(kit::kPupil);
        Post(pupil, "一");
    }
    const Result<Sjis> written = ReadText(boardFile);
    ASSERT_TRUE(written);
    const Sjis top = PostKey(INT32_MAX);
    struct Case {
        Sjis end;
        bool isTopTaken;
        std::vector<Sjis> given;  ///< To each post in turn; the rest are refused.
    };
    const std::vector<Case> cases = {
        {"-5", false, {"B0000002", "B0000003"}},
        {"junk", false, {"B0000002", "B0000003"}},
        {"99999999999", false, {"B2147483647"}},
        {"2147483646", false, {"B2147483647"}},
        {"2147483647", true, {}},
        {"5", true, {}},
    };
    for (const Case& each : cases) {
        IniText text = IniText::Parse(*written);
        text.Set(kPostSection, "End", each.end);
        if (each.isTopTaken) {
            text.Set(kPostSection, top, text.Get(kPostSection, PostKey(1)));
        }
        school.Put(boardFile, text.Text());
        // Loaded afresh, so that no number held before counts.
        Start();
        std::vector<Sjis> given;
        for (int post = 0; post < 2; ++post) {
            ProtocolClient pupil = school.Login(kit::kPupil);
            try {
                Post(pupil, "二");
                given.push_back(Values(pupil.AskRecords("210 BBS-TOPIC 全校 0"), "FILE").back());
            } catch (const std::runtime_error&) {
            }
        }
        EXPECT_EQ(given, each.given) << each.end.Utf8();
        const std::shared_ptr<const IniText> file = Profile(boardFile).Read();
        EXPECT_EQ(file->Get(kPostSection, PostKey(1)), text.Get(kPostSection, PostKey(1))) << each.end.Utf8();
        if (each.isTopTaken) {
            EXPECT_EQ(file->Get(kPostSection, top), text.Get(kPostSection, top)) << each.end.Utf8();
        }
    }
}

TEST_F(BoardCommands, APostPutBackBesideItsRemovedEntryKeepsItsNoteAndItsPlaceThroughThePurge) {
    school.SetSystem("BBS", "HoldDates", "10");
    Start();
    {
        ProtocolClient pupil = school.Login(kit::kPupil);
        Post(pupil, "一");
        Post(pupil, "二");
        pupil.Require("250 BBS-DELETE 全校 B0000001");
    }
    // Another program puts post 1 back and leaves the removed entry beside it.
    const Path boardFile = BoardFile(school.KuralimPath(), "B0001");
    IniText text = IniText::Parse(*ReadText(boardFile));
    text.Set(kPostSection, PostKey(1), text.Get(kPostSection, "DEL0000001"));
    school.Put(boardFile, text.Text());
    Start();
    ProtocolClient classmate = school.Login(kit::kClassmate);
    EXPECT_THAT(Values(classmate.AskRecords("210 BBS-TOPIC 全校 0"), "TITL"), ElementsAre(Sjis("一"), Sjis("二")));
    EXPECT_EQ(classmate.AskData("230 BBS-RECIVE 全校 B0000001"), "一");
    EXPECT_THAT(ReadText(boardFile)->Utf8(), Not(HasSubstr("DEL0000001")));
}

TEST_F(BoardCommands, BookmarksUnderKeysTheServerNeverWritesMarkNoPostAndStayInTheList) {
    Start();
    {
        ProtocolClient pupil = school.Login(kit::kPupil);
        Post(pupil, "一");
        Post(pupil, "二");
    }
    // Written by hand: taken as post 2, "B2" would be a bookmark that no removal finds again.
    const Path list = school.HomeFolder(kit::kPupil) / "SHIORI.LST";
    school.Put(list, "[B0001]\r\nB2=1\r\nB0000000=1\r\nBx=1\r\n");
    const auto marks = [&] { return Values(school.Login(kit::kPupil).AskRecords("210 BBS-TOPIC 全校 0"), "MARK"); };
    EXPECT_THAT(marks(), ElementsAre(Sjis(), Sjis()));
    school.Login(kit::kPupil).Require("260 BBS-SHIORI 全校 B0000002");
    EXPECT_THAT(marks(), ElementsAre(Sjis(), Sjis("1")));
    school.Login(kit::kPupil).Require("260 BBS-SHIORI 全校 B0000002");
    EXPECT_THAT(marks(), ElementsAre(Sjis(), Sjis()));
    EXPECT_EQ(*ReadText(list), "[B0001]\r\nB2=1\r\nB0000000=1\r\nBx=1\r\n");
}

TEST_F(BoardCommands, EveryoneSeesTheirOwnBoards) {
    SetBoard(3, "Member1", "B30102");
    SetBoard(4, "ShortName", "TOOLONGNAME");
    SetBoard(6, "BBS", "-1");
    Start();
    EXPECT_THAT(BoardsOf(kit::kPupil), ElementsAre(Sjis("全校"), Sjis("３年１組")));
    EXPECT_THAT(BoardsOf(kit::kClassmate), ElementsAre(Sjis("全校"), Sjis("１年１組"), Sjis("３年１組")));
    EXPECT_THAT(BoardsOf(kit::kSixthGrader), ElementsAre(Sjis("全校")));

    ProtocolClient teacher = school.Login(kit::kTeacher);
    EXPECT_EQ(teacher.AskRecords("202 LIST").size(), 5U);
    teacher.Require("082 SETCLASS 101");
    EXPECT_EQ(teacher.AskData("201 LIST"), "全校 0 0 0 0 0\n先生 0 0 0 0 0\n１年１組 0 0 0 0 0\n");

    ProtocolClient pupil = school.Login(kit::kPupil);
    EXPECT_EQ(pupil.Ask("210 BBS-TOPIC 先生 0"), "008 NO_TOPIC");
    EXPECT_EQ(pupil.Ask("220 BBS-SEND 先生"), "008 NO_TOPIC");
    EXPECT_EQ(pupil.Ask("271 bbs_update 先生"), "008 NO_BBS");
}

TEST_F(BoardCommands, FortyPupilsPostAtOnceAndEachPostSurvivesAPowerCut) {
    school.StartServer();
    std::vector<SideJob<void>> pupils;
    for (int seat = 0; seat < kit::kClassSize; ++seat) {
        pupils.emplace_back([this, seat] {
            ProtocolClient pupil = school.Login(kit::kPupil + seat);
            pupil.Post("全校", {}, Sjis::Repeat(static_cast<char>('A' + seat), 5000).View());
        });
    }
    for (auto& pupil : pupils) {
        pupil.Take();
    }
    school.KillServer();
    school.StartServer();

    ProtocolClient teacher = school.Login(kit::kTeacher);
    std::set<int> authors;
    const std::vector<TaggedRecord> posts = teacher.AskRecords("210 BBS-TOPIC 全校 0");
    for (const TaggedRecord& post : posts) {
        const int seat = post.Number("FRMB") - kit::kPupil;
        authors.insert(seat);
        EXPECT_EQ(teacher.AskData("240 GET 全校 " + post.Get("FILE")),
                  Sjis::Repeat(static_cast<char>('A' + seat), 5000));
    }
    EXPECT_EQ(posts.size(), 40U);
    EXPECT_EQ(authors.size(), 40U);
}

TEST_F(BoardCommands, KillsWhilePupilsPostLoseAndDoubleNoAcknowledgedPost) {
    constexpr int kKills = 20;
    constexpr int kPosters = 4;
    constexpr int kPostsBetweenKills = 3;
    school.StartServer();
    std::mutex mutex;
    std::vector<Sjis> acknowledged;
    std::atomic<bool> done = false;
    std::vector<SideJob<void>> posters;
    for (int seat = 0; seat < kPosters; ++seat) {
        posters.emplace_back([&, seat] {
            for (int number = 0; !done;) {
                try {
                    ProtocolClient pupil = school.Login(kit::kPupil + seat);
                    while (!done) {
                        const Sjis title = Format("%d-%d", seat, number++);
                        Post(pupil, title);
                        const std::lock_guard guard(mutex);
                        acknowledged.push_back(title);
                    }
                } catch (const std::exception&) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            }
        });
    }
    const auto count = [&] {
        const std::lock_guard guard(mutex);
        return acknowledged.size();
    };
    std::minstd_rand random(7);
    for (int kill = 0; kill < kKills; ++kill) {
        const std::size_t before = count();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (count() < before + kPostsBetweenKills && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_GE(count(), before + kPostsBetweenKills) << "posting stopped after kill " << kill;
        // At some moment of the next post, which may be writing the board file.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        school.KillServer();
        school.StartServer();
    }
    done = true;
    for (auto& poster : posters) {
        poster.Take();
    }
    std::map<Sjis, int> stored;
    for (const TaggedRecord& post : school.Login(kit::kTeacher).AskRecords("210 BBS-TOPIC 全校 0")) {
        ++stored[post.Get("TITL")];
    }
    for (const Sjis& title : acknowledged) {
        EXPECT_EQ(stored[title], 1) << title;
    }
    EXPECT_THAT(stored, Each(Pair(_, 1)));
}

/// Every listing that a reader can ask for, as the reader gets it.
std::vector<std::vector<Sjis>> Listings(ProtocolClient& reader) {
    std::vector<std::vector<Sjis>> listings;
    for (const Sjis& command :
         {Sjis("210 BBS-TOPIC 全校 0"), Sjis("210 BBS-TOPIC 全校 300"), Sjis("210 BBS-TOPIC 全校 255"),
          Sjis("215 BBS-DELTOPIC 全校 0"), Sjis("210 BBS-TOPIC 新しい掲示 0"), Sjis("215 BBS-DELTOPIC 新しい掲示 0"),
          Sjis("210 BBS-TOPIC ３年１組 0")}) {
        listings.push_back(reader.AskFrames(command));
    }
    return listings;
}

TEST_F(BoardCommands, AListingKeptForItsBoardIsWhatOneBuiltAfreshWouldBeAfterEveryKindOfChange) {
    constexpr int kPosts = 800;
    const Path boardFile = BoardFile(school.KuralimPath(), "B0001");
    // Among posts of other schools and of other members, one too long for a frame, which listings leave out.
    const auto line = [](int number, const Sjis& title) {
        TaggedRecord record = {{"DATE", "20250610080000"}, {"FILE", Boards::post_name(number)}, {"TITL", title}};
        if (number == 40) {
            record["MEM1"] = record["MEM2"] = record["MEM3"] = Sjis::Repeat('x', kMaxFramePayload / 3);
        }
        const Sjis author = number % 3 == 0 ? Sjis(kInternetAuthor) : Format("%06d", number % 7);
        return PostKey(number) + "=" + PostEntry{author, number % 5, *record.Build()}.Value() + "\r\n";
    };
    Sjis text = Format("[%s]\r\nEnd=%d\r\n", kPostSection, kPosts);
    for (int number = 1; number <= kPosts; ++number) {
        text += line(number, Format("かんさつ %d", number));
    }
    school.Put(boardFile, text);
    for (const int number : {10, 11, 40, 600, 780}) {
        school.Put(BoardNoteFolder(school.NetworkPath(), "B0001") / (Boards::post_name(number) + ".NTD"), "note");
    }
    Start();
    std::vector<std::vector<std::vector<Sjis>>> kept;
    {
        ProtocolClient pupil = school.Login(kit::kPupil);
        ProtocolClient classmate = school.Login(kit::kClassmate);
        ProtocolClient teacher = school.Login(kit::kTeacher);
        for (ProtocolClient* reader : {&pupil, &classmate, &teacher}) {
            Listings(*reader);
        }
        Post(pupil, "じぶんの");
        Post(pupil, "クラスの", "３年１組");
        Post(classmate, "となりの", "３年１組");
        // The listing is kept in ranges of 256 numbers: each kind of change comes alone in one of them, too.
        teacher.Require("250 BBS-DELETE 全校 B0000005");
        teacher.Require("250 BBS-DELETE 全校 B0000300");
        for (const Sjis& post : {Sjis("B0000010"), Sjis("B0000780"), Sjis("B0000040")}) {
            pupil.AskData("230 BBS-RECIVE 全校 " + post);
        }
        pupil.Require("260 BBS-SHIORI 全校 B0000040");
        pupil.Require("260 BBS-SHIORI 全校 B0000012");
        classmate.AskData("230 BBS-RECIVE 全校 B0000600");
        // The readings are counted in a later write of the board's file, which another program's change must not meet.
        const auto awaitCount = [&](int number, std::int32_t count) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            const auto counted = [&] {
                for (const TaggedRecord& post : teacher.AskRecords("210 BBS-TOPIC 全校 0")) {
                    if (post.Get("FILE") == Boards::post_name(number)) {
                        return post.Number("CNT1") == count;
                    }
                }
                return false;
            };
            while (!counted() && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        };
        awaitCount(600, 1);
        // Another program retitles a post; the server takes that entry from the file when it counts a reading.
        const Sjis stored = ReadText(boardFile).ValueOr({});
        const std::size_t at = stored.Find(line(11, "かんさつ 11"));
        ASSERT_NE(at, Sjis::npos);
        school.Put(boardFile,
                   stored.Left(at) + line(11, "書きかえた題名") + stored.Mid(at + line(11, "かんさつ 11").size()));
        classmate.AskData("230 BBS-RECIVE 全校 B0000011");
        awaitCount(11, 2);
        for (ProtocolClient* reader : {&pupil, &classmate, &teacher}) {
            kept.push_back(Listings(*reader));
        }
    }
    EXPECT_THAT(kept[2][0], SizeIs(kPosts - 2 - 1 + 1));
    EXPECT_TRUE(std::any_of(kept[2][0].begin(), kept[2][0].end(),
                            [](const Sjis& post) { return post.Find("書きかえた題名") != Sjis::npos; }));

    Start();
    ProtocolClient pupil = school.Login(kit::kPupil);
    ProtocolClient classmate = school.Login(kit::kClassmate);
    ProtocolClient teacher = school.Login(kit::kTeacher);
    const std::vector<ProtocolClient*> readers = {&pupil, &classmate, &teacher};
    for (std::size_t reader = 0; reader < readers.size(); ++reader) {
        const std::vector<std::vector<Sjis>> afresh = Listings(*readers[reader]);
        for (std::size_t listing = 0; listing < afresh.size(); ++listing) {
            EXPECT_EQ(kept[reader][listing], afresh[listing]) << "reader " << reader << ", listing " << listing;
        }
    }
}

TEST_F(BoardCommands, AnotherProgramsChangesToTheBoardsFileAreListedAndCountedFromTheServersNextWriteOfIt) {
    constexpr char kList[] = "list@schools.example";
    SetBoard(1, "MailList", kList);
    Start();
    // With the board lists of all posts and of the removable ones.
    const auto everything = [](ProtocolClient& reader) {
        std::vector<std::vector<Sjis>> listings = Listings(reader);
        listings.push_back({reader.AskData("200 BBS-LIST"), reader.AskData("205 BBS-DELLIST")});
        return listings;
    };
    std::vector<std::vector<std::vector<Sjis>>> kept;
    {
        ProtocolClient pupil = school.Login(kit::kPupil);
        ProtocolClient classmate = school.Login(kit::kClassmate);
        ProtocolClient teacher = school.Login(kit::kTeacher);
        for (const Sjis& title : {Sjis("一"), Sjis("二"), Sjis("三")}) {
            Post(pupil, title);
        }
        Post(classmate, "四");
        pupil.AskData("230 BBS-RECIVE 全校 B0000004");
        pupil.AskData("230 BBS-RECIVE 全校 B0000002");
        for (ProtocolClient* reader : {&pupil, &teacher}) {
            everything(*reader);
        }
        // Made before the change, so that the posts by message id are kept from then on.
        Import({{"INET", "4"}, {"TOXI", kList}, {"MSGI", "never@far.example"}});

        // Another program retitles post 1, removes post 2, renames post 3 as removed, adds post 7 in the pupil's name
        // with another school's message id, and sets End.
        const Path boardFile = BoardFile(school.KuralimPath(), "B0001");
        const Profile file(boardFile);
        const std::map<std::int32_t, PostEntry> posts = ReadPosts(*file.Read());
        ASSERT_THAT(posts, SizeIs(4));
        TaggedRecord retitled = TaggedRecord::From(posts.at(1).record);
        retitled["TITL"] = "書きかえた";
        TaggedRecord added = retitled;
        added["TITL"] = "足した";
        added["FILE"] = Boards::post_name(7);
        added["MSGI"] = "added@far.example";
        IniText text = *file.Read();
        text.Set(kPostSection, PostKey(1), PostEntry{posts.at(1).author, 0, *retitled.Build()}.Value());
        text.Remove(kPostSection, PostKey(2));
        text.Remove(kPostSection, PostKey(3));
        text.Set(kPostSection, "DEL0000003", posts.at(3).Value());
        text.Set(kPostSection, PostKey(7), PostEntry{posts.at(1).author, 3, *added.Build()}.Value());
        text.SetInt(kPostSection, "End", 20);
        // Written past the server's own copy, as by another program.
        school.Put(boardFile, text.Text());
        school.Put(BoardNoteFolder(school.NetworkPath(), "B0001") / (Boards::post_name(7) + ".NTD"), "足した");

        Post(classmate, "五");
        EXPECT_EQ(teacher.Ask("250 BBS-DELETE 全校 B0000002"), "259 NO");
        Import({{"INET", "4"}, {"TOXI", kList}, {"MSGI", "added@far.example"}});
        for (ProtocolClient* reader : {&pupil, &teacher}) {
            kept.push_back(everything(*reader));
        }
        EXPECT_THAT(Values(teacher.AskRecords("210 BBS-TOPIC 全校 0"), "TITL"),
                    ElementsAre(Sjis("書きかえた"), Sjis("四"), Sjis("五")));
        EXPECT_THAT(Values(teacher.AskRecords("210 BBS-TOPIC 全校 0"), "FILE"), Contains(Sjis("B0000021")));
        const Sjis stored = *ReadText(boardFile);
        EXPECT_THAT(stored.Utf8(), AllOf(HasSubstr("DEL0000007="), Not(HasSubstr("DEL0000002="))));
    }

    Start();
    ProtocolClient pupil = school.Login(kit::kPupil);
    ProtocolClient teacher = school.Login(kit::kTeacher);
    std::vector<std::vector<std::vector<Sjis>>> afresh;
    for (ProtocolClient* reader : {&pupil, &teacher}) {
        afresh.push_back(everything(*reader));
    }
    EXPECT_EQ(kept, afresh);
}

TEST_F(BoardCommands, ListingsWhilePupilsPostAndReadHoldEveryPostOnceInOrder) {
    constexpr int kPosters = 4;
    constexpr int kPostsEach = 40;
    Start();
    std::atomic<int> posting = kPosters;
    std::vector<SideJob<void>> posters;
    for (int seat = 0; seat < kPosters; ++seat) {
        posters.emplace_back([&, seat] {
            ProtocolClient pupil = school.Login(kit::kPupil + seat);
            for (int number = 0; number < kPostsEach; ++number) {
                Post(pupil, Format("%d-%d", seat, number));
                pupil.AskData("230 BBS-RECIVE 全校 " + Boards::post_name(number + 1));
            }
            --posting;
        });
    }
    std::vector<SideJob<int>> listers;
    for (int seat = kPosters; seat < 2 * kPosters; ++seat) {
        listers.emplace_back([&, seat] {
            ProtocolClient pupil = school.Login(kit::kPupil + seat);
            int faults = 0;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            for (bool isLast = false; !isLast;) {
                isLast = posting == 0 || std::chrono::steady_clock::now() > deadline;
                std::int32_t last = 0;
                for (const Sjis& frame : pupil.AskFrames("210 BBS-TOPIC 全校 0")) {
                    const TaggedRecord post = TaggedRecord::From(frame.Mid(1));
                    const std::int32_t number = post.Get("FILE").Mid(1).ToInt();
                    faults += number <= last || post.Get("BBS ") != "全校" || post.Get("TITL").empty();
                    last = number;
                }
            }
            return faults;
        });
    }
    for (auto& poster : posters) {
        poster.Take();
    }
    for (auto& lister : listers) {
        EXPECT_EQ(lister.Take(), 0);
    }
    EXPECT_THAT(school.Login(kit::kTeacher).AskRecords("210 BBS-TOPIC 全校 0"), SizeIs(kPosters * kPostsEach));
}

TEST_F(BoardCommands, AZeroByteInAPostsRecordCutsNothing) {
    school.StartServer();
    school.Login(kit::kPupil).Post("全校", {{"TITL", "題\0名"}, {"TOXI", "t@x"}}, Sjis("a").View());
    const std::vector<TaggedRecord> posts = school.Login(kit::kTeacher).AskRecords("210 BBS-TOPIC 全校 0");
    ASSERT_THAT(posts, SizeIs(1));
    EXPECT_EQ(posts[0].Get("TITL"), "題 名");
    EXPECT_EQ(posts[0].Get("TOXI"), "t@x");
    EXPECT_EQ(posts[0].Number("FRMB"), kit::kPupil);
}

TEST_F(BoardCommands, ReadingsBookmarksAndStickersAreKept) {
    Start();
    ProtocolClient pupil = school.Login(kit::kPupil);
    Post(pupil, "一");
    Post(pupil, "二\r\nBBS0000009=x");
    EXPECT_EQ(pupil.AskFrames("200 BBS-LIST").front(), "新しい掲示 0 0 0 2 2\n");
    for (int reading = 0; reading < 2; ++reading) {
        pupil.Require("235 BBS-NRECIVE 全校 B0000001");
        EXPECT_EQ(pupil.Receive(), "BBS\\B0001\\B0000001.NTD");
    }
    EXPECT_EQ(pupil.Ask("235 BBS-NRECIVE 全校 B0000009"), "244 NO_BBS");
    pupil.Require("260 BBS-SHIORI 全校 B0000002");
    for (const Sjis& sticker : {Sjis("3"), Sjis("5"), Sjis("3")}) {
        pupil.Require("280 BBS_EGG 全校 B0000002 " + sticker);
    }
    const std::vector<Sjis> before = pupil.AskFrames("210 BBS-TOPIC 全校 0");
    EXPECT_THAT(pupil.Require("271 bbs_update 全校").Utf8(), EndsWith(" 20250610093000 2"));

    Start();
    pupil = school.Login(kit::kPupil);
    ASSERT_EQ(pupil.AskFrames("210 BBS-TOPIC 全校 0"), before);
    EXPECT_THAT(before[0].Utf8(), AllOf(StartsWith(" HEAD"), HasSubstr("CNT10011"), Not(HasSubstr("MARK"))));
    EXPECT_THAT(before[1].Utf8(), AllOf(StartsWith("*HEAD"), HasSubstr("EGG5"), Not(HasSubstr("EGG3")),
                                        HasSubstr("MARK0011"), HasSubstr("20250610093000.B0001.2@0300000001")));
    EXPECT_THAT(Values(pupil.AskRecords("210 BBS-TOPIC 新しい掲示 0"), "TITL"), ElementsAre(Sjis("二  BBS0000009=x")));
    EXPECT_THAT(pupil.AskRecords("203 BBS-LIST")[0], AllOf(HasValue("NCNT", "1"), HasValue("MARK", "1")));
    EXPECT_THAT(school.EventLog().Utf8(), HasSubstr(",30101,\"BBS\",\"READ\",1,\"全校\",1,,\"一\"\r\n"));
}

TEST_F(BoardCommands,
       AReaderAndTheReadersNextCommandAreAnsweredWhileTheBoardsFileIsHeldAndTheReadingCountsOnceItIsFree) {
    Start();
    ProtocolClient author = school.Login(kit::kPupil);
    Post(author, "一");
    const auto readCount = [&] { return author.AskRecords("210 BBS-TOPIC 全校 0").at(0).Number("CNT1"); };
    // As while another program writes the board, or the server writes a batch of posts.
    Result<File> held = File::Open(school.KuralimPath() / "BBS/B0001.INI", File::Mode::Update);
    ASSERT_TRUE(held && ::flock(held->Number(), LOCK_EX) == 0);
    std::atomic<bool> isAnswered = false;
    SideJob<Sjis> reader([&] {
        ProtocolClient classmate = school.Login(kit::kClassmate);
        const Sjis note = classmate.AskData("230 BBS-RECIVE 全校 B0000001");
        classmate.AskFrames("110 MAIL-LIST");
        isAnswered = true;
        return note;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!isAnswered && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(isAnswered);
    EXPECT_EQ(readCount(), 0);
    ::flock(held->Number(), LOCK_UN);
    EXPECT_EQ(reader.Take(), "一");
    const auto counted = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (readCount() == 0 && std::chrono::steady_clock::now() < counted) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(readCount(), 1);
}

TEST_F(BoardCommands, ReadingsJustBeforeAStopOrARemovalAreInTheBoardsFile) {
    Start();
    ProtocolClient author = school.Login(kit::kPupil);
    Post(author, "一");
    Post(author, "二");
    ProtocolClient classmate = school.Login(kit::kClassmate);
    for (ProtocolClient* reader : {&author, &classmate}) {
        for (const Sjis& post : {Sjis("B0000001"), Sjis("B0000002"), Sjis("B0000001")}) {
            EXPECT_EQ(reader->AskData("230 BBS-RECIVE 全校 " + post).size(), 2U);
        }
    }
    // Removed at once, before the readings had a write of their own.
    author.Require("250 BBS-DELETE 全校 B0000002");
    Stop();
    const std::shared_ptr<const IniText> file = Profile(school.KuralimPath() / "BBS/B0001.INI").Read();
    for (const Sjis& post : {Sjis("BBS0000001"), Sjis("DEL0000002")}) {
        const std::optional<PostEntry> entry = PostEntry::Parse(file->Get(kPostSection, post));
        ASSERT_TRUE(entry) << post;
        EXPECT_EQ(entry->readCount, 2) << post;
    }
}

/// The readings are written on a thread of the server's own, which may not be able to start.
TEST_F(BoardCommands, AReadingWhoseWriterCannotStartIsAnsweredAndCountedBeforeTheNextCommand) {
    if (!kit::ShortAddressSpace::kWorks) {
        GTEST_SKIP() << "a sanitizer cannot run short of address space";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto readThenStop = [this] {
        Start();
        ProtocolClient author = school.Login(kit::kPupil);
        Post(author, "一");
        const auto readCount = [this] {
            const std::optional<PostEntry> entry = PostEntry::Parse(
                Profile(school.KuralimPath() / "BBS/B0001.INI").Read()->Get(kPostSection, "BBS0000001"));
            return entry ? entry->readCount : -1;
        };
        {
            const kit::NoRoomForThreads noRoom;
            EXPECT_EQ(author.AskData("230 BBS-RECIVE 全校 B0000001").size(), 2U);
            EXPECT_THAT(author.AskFrames("200 BBS-LIST"), Not(IsEmpty()));
            // On the disk already: a kill now, or a server that runs for days so, must not lose it.
            EXPECT_EQ(readCount(), 1);
        }
        Stop();
        EXPECT_EQ(readCount(), 1);
    };
    EXPECT_EXIT((readThenStop(), kit::ExitTellingFailures()), ExitedWithCode(0), "");
}

/// A board file that cannot be opened keeps its readings for a later write, a second on, not for one at once after
/// another: that would hold the board's lock and the disk for as long as the file stays out of reach.
TEST_F(BoardCommands, ReadingsThatCouldNotBeWrittenAreTriedAgainASecondLaterAndCountedOnce) {
    Start();
    ProtocolClient author = school.Login(kit::kPupil);
    Post(author, "一");
    const Path boardFile = BoardFile(school.KuralimPath(), "B0001");
    const Result<Bytes> contents = ReadFile(boardFile);
    ASSERT_TRUE(contents);
    std::mutex triesLock;
    std::vector<std::chrono::steady_clock::time_point> tries;
    const auto triesSoFar = [&] {
        const std::lock_guard guard(triesLock);
        return tries.size();
    };
    std::atomic<bool> isOutOfReach = true;
    const std::shared_ptr<void> guarded(nullptr, [](void*) { SetDiskGuard({}); });
    SetDiskGuard([&, name = boardFile.Native()](DiskStep step, const std::string& path) {
        if (step != DiskStep::Create || path != name || !isOutOfReach) {
            return Status();
        }
        const std::lock_guard guard(triesLock);
        tries.push_back(std::chrono::steady_clock::now());
        return Status::Error(EACCES);
    });
    // As another program that moved the file away for a while.
    ASSERT_TRUE(RemoveFile(boardFile));
    EXPECT_EQ(school.Login(kit::kClassmate).AskData("230 BBS-RECIVE 全校 B0000001"), "一");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (triesSoFar() < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    school.Put(boardFile, *contents);
    isOutOfReach = false;
    ASSERT_GE(triesSoFar(), 2U);
    {
        const std::lock_guard guard(triesLock);
        EXPECT_GE(tries[1] - tries[0], std::chrono::seconds(1));
    }
    const auto readCount = [&] { return author.AskRecords("210 BBS-TOPIC 全校 0").at(0).Number("CNT1"); };
    const auto counted = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (readCount() == 0 && std::chrono::steady_clock::now() < counted) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Stop();
    const std::optional<PostEntry> entry = PostEntry::Parse(Profile(boardFile).Read()->Get(kPostSection, PostKey(1)));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->readCount, 1);
}

/// A write of the readings that runs out of memory, on the writer's own thread, is tried again a second later, and the
/// server serves meanwhile; a throw there would end it.
TEST_F(BoardCommands, ReadingsWhoseWriteRunsOutOfMemoryAreTriedAgainASecondLaterAndTheServerGoesOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto readShortOfMemory = [this](bool isTooShortToTell) {
        Start();
        ProtocolClient author = school.Login(kit::kPupil);
        Post(author, "一");
        const Path boardFile = BoardFile(school.KuralimPath(), "B0001");
        std::mutex triesLock;
        std::vector<std::chrono::steady_clock::time_point> tries;
        const auto triesSoFar = [&] {
            const std::lock_guard guard(triesLock);
            return tries.size();
        };
        std::atomic<bool> isShort = true;
        const std::shared_ptr<void> guarded(nullptr, [](void*) { SetDiskGuard({}); });
        SetDiskGuard([&, name = boardFile.Native()](DiskStep step, const std::string& path) {
            if (step == DiskStep::Rename && path == name && isShort) {
                const std::lock_guard guard(triesLock);
                tries.push_back(std::chrono::steady_clock::now());
                if (isTooShortToTell) {
                    // The writer's next allocation, as it tells of this one, fails too.
                    static thread_local std::optional<kit::FailingAllocations> telling;
                    telling.emplace(0, 1);
                }
                throw std::bad_alloc();
            }
            return Status();
        });
        ProtocolClient reader = school.Login(kit::kClassmate);
        EXPECT_EQ(reader.AskData("230 BBS-RECIVE 全校 B0000001"), "一");
        const auto deadline = std::chrono::steady_clock::now() + kit::kPatience;
        while (triesSoFar() < 2 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_THAT(reader.AskFrames("200 BBS-LIST"), Not(IsEmpty())) << "the server serves meanwhile";
        isShort = false;
        ASSERT_GE(triesSoFar(), 2U);
        {
            const std::lock_guard guard(triesLock);
            EXPECT_GE(tries[1] - tries[0], std::chrono::seconds(1));
        }
        const auto readCount = [&] { return author.AskRecords("210 BBS-TOPIC 全校 0").at(0).Number("CNT1"); };
        const auto counted = std::chrono::steady_clock::now() + kit::kPatience;
        while (readCount() == 0 && std::chrono::steady_clock::now() < counted) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Stop();
        const std::optional<PostEntry> entry =
            PostEntry::Parse(Profile(boardFile).Read()->Get(kPostSection, PostKey(1)));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->readCount, 1);
    };
    for (const bool isTooShortToTell : {false, true}) {
        SCOPED_TRACE(isTooShortToTell ? "too short of memory even to tell of it" : "told");
        if (isTooShortToTell && !kit::FailingAllocations::kWorks) {
            continue;
        }
        // A throw that ends the server ends its run.
        EXPECT_EXIT((readShortOfMemory(isTooShortToTell), kit::ExitTellingFailures()), ExitedWithCode(0), "");
    }
}

TEST_F(BoardCommands, ReadMarksOfAHiddenBoardAreThereWhenItIsShownAgain) {
    const auto read = [this](const Sjis& board) {
        ProtocolClient pupil = school.Login(kit::kPupil);
        pupil.Require("235 BBS-NRECIVE " + board + " B0000001");
        pupil.Receive();
    };
    Start();
    ProtocolClient author = school.Login(kit::kClassmate);
    Post(author, "一", "３年１組");
    Post(author, "二");
    read("３年１組");
    SetBoard(kClassBoardGroup, "BBS", "-1");
    Start();
    read("全校");
    SetBoard(kClassBoardGroup, "BBS", "0");
    Start();
    const std::vector<TaggedRecord> boards = school.Login(kit::kPupil).AskRecords("203 BBS-LIST");
    EXPECT_THAT(boards, Contains(AllOf(HasValue("NAME", "３年１組"), HasValue("NCNT", "0"))));
    EXPECT_THAT(boards, Contains(AllOf(HasValue("NAME", "全校"), HasValue("NCNT", "0"))));
}

TEST_F(BoardCommands, ReadMarksOfABoardWhoseShortNameHasABlankAreThereAtTheNextLogin) {
    SetBoard(kClassBoardGroup, "ShortName", "C 301");
    Start();
    {
        ProtocolClient author = school.Login(kit::kPupil);
        Post(author, "一", "３年１組");
        Post(author, "二", "３年１組");
        ProtocolClient reader = school.Login(kit::kClassmate);
        reader.AskData("230 BBS-RECIVE ３年１組 B0000002");
    }
    Start();
    EXPECT_EQ(*ReadText(school.HomeFolder(kit::kClassmate) / "BBS.LST"), "C 301 2\r\n");
    EXPECT_THAT(school.Login(kit::kClassmate).AskRecords("203 BBS-LIST"),
                Contains(AllOf(HasValue("NAME", "３年１組"), HasValue("NCNT", "1"))));
}

TEST_F(BoardCommands, OnlyTheAuthorAnOwnerOrATeacherRemovesAPost) {
    SetBoard(kClassBoardGroup, "Owner", "B30103");
    SetBoard(1, "Editmode", "1");
    Start();
    ProtocolClient author = school.Login(kit::kPupil);
    ProtocolClient teacher = school.Login(kit::kTeacher);
    for (int post = 0; post < 3; ++post) {
        author.Post("３年１組", {{"FRMB", "90901"}, {"FRMI", "800001"}, {"TCHR", "1"}, {"SNDB", "90901"}}, {});
    }
    const TaggedRecord post = author.AskRecords("215 BBS-DELTOPIC ３年１組 0").at(0);
    EXPECT_THAT(post, HasValue("FRMB", "30101"));
    EXPECT_FALSE(post.HasTag("TCHR") || post.HasTag("SNDB"));

    ProtocolClient classmate = school.Login(kit::kClassmate);
    EXPECT_THAT(classmate.AskFrames("215 BBS-DELTOPIC ３年１組 0"), IsEmpty());
    EXPECT_THAT(teacher.AskFrames("215 BBS-DELTOPIC 新しい掲示 0"), SizeIs(3));
    EXPECT_EQ(classmate.Ask("250 BBS-DELETE ３年１組 B0000001"), "259 NO");
    author.Require("250 BBS-DELETE ３年１組 B0000001");
    school.Login(30103).Require("250 BBS-DELETE ３年１組 B0000002");
    teacher.Require("250 BBS-DELETE ３年１組 B0000003");
    EXPECT_EQ(teacher.Ask("250 BBS-DELETE ３年１組 B0000003"), "259 NO");
    EXPECT_THAT(Profile(BoardFile(school.KuralimPath(), "B0005")).Read()->Keys("BBS2"),
                ElementsAre(Sjis("End"), Sjis("DEL0000001"), Sjis("DEL0000002"), Sjis("DEL0000003")));

    EXPECT_EQ(author.Ask("220 BBS-SEND 全校"), "008 NO_TOPIC");
    Post(teacher, "おしらせ");
}

TEST_F(BoardCommands, ACutUploadLeavesNothing) {
    Start();
    {
        ProtocolClient pupil = school.Login(kit::kPupil);
        pupil.Require("220 BBS-SEND 全校");
        pupil.SendRecord({{"TITL", "cut"}});
        pupil.Send("half a note");
    }
    EXPECT_THAT(school.Login(kit::kPupil).AskFrames("210 BBS-TOPIC 全校 0"), IsEmpty());
    EXPECT_TRUE(RemoveFolder(school.NetworkPath() / "BBS/B0001"));
}

TEST_F(BoardCommands, WithAFailingDiskAPostIsWholeOrReportedLost) {
    Start();
    std::size_t accepted = 0;
    bool struck = true;
    for (int step = 0; struck; ++step) {
        {
            ProtocolClient pupil = school.Login(kit::kPupil);
            const kit::FailingDisk disk({.after = step, .within = "BBS"});
            try {
                Post(pupil, "note");
                ++accepted;
            } catch (const std::runtime_error&) {
                EXPECT_TRUE(disk.Struck());
            }
            struck = disk.Struck();
        }
        EXPECT_EQ(school.Login(kit::kPupil).AskFrames("210 BBS-TOPIC 全校 0").size(), accepted) << step;
        EXPECT_EQ(Notes().size(), accepted) << step;
    }
    EXPECT_GT(accepted, 0U);
}

TEST_F(BoardCommands, AnInternetBoardTellsOtherSchools) {
    school.SetSystem("Postman", "InternetAccessMode", "1");
    SetBoard(1, "MailList", "list@schools.example");
    SetBoard(1, "Update", "1");
    Start();
    EXPECT_THAT(TakeSent(),
                ElementsAre(AllOf(HasValue("INET", "6"), HasValue("COMM", "学校のみんなが読める掲示板です。"))));

    ProtocolClient pupil = school.Login(kit::kPupil);
    Post(pupil, "こんにちは");
    EXPECT_EQ(*ReadText(school.SpoolPath() / "SEND/B0000002.NTD"), "こんにちは");
    EXPECT_THAT(TakeSent(), ElementsAre(AllOf(HasValue("INET", "2"), HasValue("TOXI", "list@schools.example"))));
    pupil.Require("250 BBS-DELETE 全校 B0000001");
    EXPECT_THAT(TakeSent(), ElementsAre(AllOf(HasValue("INET", "4"), HasValue("VERS", "6.5r46"))));

    pupil.Post("３年１組", {{"TOXI", "friend@far.example"}}, {});
    Post(pupil, "inside", "３年１組");
    EXPECT_THAT(TakeSent(), ElementsAre(HasValue("INET", "1")));
}

}  // namespace
}  // namespace kuralim::server
