#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "server/store/store_fixture.h"

namespace kuralim::server {
namespace {

using testing::ElementsAre;

class RepairTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        Add({{"TITL", "あり"}, {"CAT1", "虫"}, {"KEY2", "黒"}});
        Add({{"TITL", "ありの巣"}, {"KEY1", "土"}}, 1);
        Add({{"TITL", "はち"}});
        ASSERT_EQ(db().delete_record({2, 0}, true), EntryResult::Done);
    }

    /// The codes of the findings in the debug log.
    std::vector<int> Findings() const {
        std::vector<int> codes;
        for (const Sjis& line : ReadText(ListFiles(logs.Root()).front().path)->Lines()) {
            codes.push_back(line.After("db_recover::").ToInt());
        }
        return codes;
    }
    /// Changes the closed store's texts, and leaves the marker as a crash would.
    void CrashWithTexts(const std::function<void(page_store&)>& change) {
        Restart([&] {
            page_store pages([](const Sjis&) {});
            ASSERT_TRUE(pages.open(StoreFile(".PG"), true));
            change(pages);
        });
    }
    void ExpectAllThere() {
        EXPECT_EQ(Find({1, 1}).Get("TITL"), "ありの巣");
        EXPECT_EQ(Find({1, 0}).Get("MINX"), "1");
        EXPECT_THAT(db().parent_list(), ElementsAre(1, 2));
        ExpectTotalsMatchPageStore();
    }
};

TEST_F(RepairTest, ComesBackFromTheLossOfAnyOneFile) {
    for (const Sjis& extension : std::vector<Sjis>{".IDX", ".REC", ".PAR", ".INI", ".PG"}) {
        SCOPED_TRACE(extension);
        Restart([&] { ASSERT_TRUE(RemoveFile(StoreFile(extension))); });
        EXPECT_FALSE(Exists(StoreFile(".PGT")));
        ExpectAllThere();
        EXPECT_EQ(db().search_keywords({"黒"}).size(), 1U);
        EXPECT_EQ(db().categories().use_count("虫"), 1);
        EXPECT_EQ(Find({2, 0}).Get("DELF"), "1") << "the mark stays";
    }
    EXPECT_EQ(Find({1, 0}).Get("KEY1"), "黒") << "keywords close up";
    EXPECT_EQ(Find({1, 1}).Get("CAT1"), "その他");
}

TEST_F(RepairTest, ComesBackFromTheNotesAlone) {
    ASSERT_TRUE(SetModifiedTime(db().note_path({1, 1}), LocalTime{2026, 4, 1, 0, 30, 0}.ToTime()));
    Restart([&] {
        for (const FileInfo& file : ListFiles(StoreFile("").Parent())) {
            ASSERT_TRUE(RemoveFile(file.path));
        }
    });
    ExpectAllThere();
    EXPECT_EQ(Find({1, 1}).Get("DATE"), "20260401003000");
    EXPECT_THAT(Findings(), ElementsAre(511021, 511021, 511021));
}

TEST_F(RepairTest, SettlesDoublesAndRemovesBrokenTexts) {
    TaggedRecord sameDate = Find({1, 1});
    sameDate["TITL"] = "書きかけ";
    TaggedRecord newer = Find({1, 0});
    newer["DATE"] = "20260521000000";
    newer["KEY2"] = "赤";
    CrashWithTexts([&](page_store& pages) {
        for (const Sjis& text : {Sjis(), Sjis("junk"), Sjis("HEADMAJR0011++++"), *sameDate.Build(), *newer.Build()}) {
            pages.insert(text.View());
        }
    });
    EXPECT_THAT(Findings(), ElementsAre(101004, 110101, 101002, 201003, 201003, 211005));
    EXPECT_TRUE(db().take_unclean_flag());
    ExpectAllThere();
    EXPECT_EQ(db().search_keywords({"赤"}).size(), 1U);
}

TEST_F(RepairTest, FollowsTheNotesButNotAFolderThatIsOutOfReach) {
    const Path notes = db().note_folder();
    const Path away = notes + "-away";
    ASSERT_TRUE(MoveFile(notes, away));
    ASSERT_TRUE(db().db_recover(Recovery::Repair));
    ASSERT_TRUE(MakeFolder(notes));
    CrashWithTexts([](page_store&) {});
    EXPECT_TRUE(Exists(StoreFile(".PGT"))) << "the repair is still owed";
    ExpectAllThere();

    for (const Sjis& name : std::vector<Sjis>{"C0001000.NTD", "c0001005.ntd"}) {
        ASSERT_TRUE(CopyFile(away / "C0001000.NTD", notes / name));
    }
    ASSERT_TRUE(db().db_recover(Recovery::Report));
    ExpectAllThere();
    ASSERT_TRUE(db().db_recover(Recovery::Repair));
    EXPECT_THAT(Findings(), ElementsAre(410017, 100113, 100112, 410017, 100113, 100112, 511021));
    EXPECT_THAT(db().list_minors_by_date(1, "00000000000000"), ElementsAre(5));
    EXPECT_EQ(Add({}, 1), (EntryNumber{1, 6}));
    ExpectTotalsMatchPageStore();
}

/// Identity, size, modification and change time of the store's folder (under "") and of each file in it.
std::map<std::string, std::array<std::int64_t, 6>> StampsIn(const Path& folder) {
    std::vector<std::pair<std::string, Path>> names = {{"", folder}};
    for (const FileInfo& file : ListFiles(folder)) {
        names.emplace_back(file.name.Utf8(), file.path);
    }
    std::map<std::string, std::array<std::int64_t, 6>> stamps;
    for (const auto& [name, path] : names) {
        struct stat about {};
        EXPECT_EQ(::stat(path.Native().c_str(), &about), 0);
        stamps[name] = {static_cast<std::int64_t>(about.st_ino),
                        about.st_size,
                        about.st_mtim.tv_sec,
                        about.st_mtim.tv_nsec,
                        about.st_ctim.tv_sec,
                        about.st_ctim.tv_nsec};
    }
    return stamps;
}

TEST_F(RepairTest, ALoadSkipsOnlyAStoreThatNobodyChangedSinceItWasClosed) {
    const kit::ScratchFolder sound;
    const Path folder = db().data_folder();
    Restart([&] { ASSERT_TRUE(CopyTree(folder, sound / "DB")); });
    const auto closed = StampsIn(folder);
    Restart();
    EXPECT_TRUE(db().loaded_sealed());
    EXPECT_EQ(StampsIn(folder), closed) << "a load that finds nothing new writes nothing";
    // The parents the close held, before anything opens the store and counts them again.
    EXPECT_THAT(db().parent_list(), ElementsAre(1, 2));
    EXPECT_EQ(db().categories().use_count("虫"), 1);
    ExpectAllThere();

    // Changed in place behind the server: the same file, and where it can, the same size and modification time.
    const auto inPlace = [&](const Sjis& extension, const std::function<void(int descriptor, off_t size)>& change) {
        struct stat before {};
        const std::string name = StoreFile(extension).Native();
        ASSERT_EQ(::stat(name.c_str(), &before), 0);
        const int descriptor = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(descriptor, 0);
        change(descriptor, before.st_size);
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::futimens(descriptor, times), 0);
        ::close(descriptor);
    };
    const auto zeroes = [](int descriptor, off_t size) {
        const std::vector<char> nothing(static_cast<size_t>(size));
        ASSERT_EQ(::pwrite(descriptor, nothing.data(), nothing.size(), 0), size);
    };
    const auto halved = [](int descriptor, off_t size) { ASSERT_EQ(::ftruncate(descriptor, size / 2), 0); };
    const std::vector<std::pair<Sjis, std::function<void(int, off_t)>>> damages = {
        {".PG", zeroes}, {".IDX", zeroes}, {".REC", zeroes}, {".PAR", zeroes},
        {".PG", halved}, {".IDX", halved}, {".REC", halved},
    };
    for (const auto& [extension, damage] : damages) {
        SCOPED_TRACE(extension);
        Restart([&] { ASSERT_TRUE(RemoveTree(folder) && CopyTree(sound / "DB", folder)); });
        ASSERT_FALSE(db().loaded_sealed()) << "a copy is other files";
        Restart();
        ASSERT_TRUE(db().loaded_sealed());
        Restart([&] { inPlace(extension, damage); });
        EXPECT_FALSE(db().loaded_sealed());
        ASSERT_TRUE(db().db_recover(Recovery::Repair));
        ExpectAllThere();
    }
    // A marker that a kill left is found too.
    Restart([&] { ASSERT_TRUE(ReplaceFile(StoreFile(".PGT"), ByteView())); });
    EXPECT_FALSE(db().loaded_sealed());
    EXPECT_TRUE(db().take_unclean_flag());
}

TEST_F(RepairTest, RandomDamageToAnyFileLosesNoEntry) {
    for (int i = 0; i < 80; ++i) {
        Add({{"CAT1", "虫"}, {"KEY1", Sjis::Number(i)}}, 1);
    }
    const kit::ScratchFolder sound;
    const Path folder = db().data_folder();
    Restart([&] { ASSERT_TRUE(CopyTree(folder, sound / "DB")); });
    std::mt19937 random(9);
    for (int round = 0; round < 60; ++round) {
        const Path victim = StoreFile(std::array<Sjis, 4>{".IDX", ".REC", ".PAR", ".PG"}[round % 4]);
        SCOPED_TRACE(Format("%d %s", round, victim));
        Restart([&] {
            ASSERT_TRUE(RemoveTree(folder) && CopyTree(sound / "DB", folder));
            Bytes bytes = *ReadFile(victim);
            // Headers, directories and the beginnings of nodes and pages get most of the blows.
            for (int blow = 0; blow < 6; ++blow) {
                const size_t near = (random() % 8) * 2048 + (random() % 2) * 256 + random() % 48;
                bytes[(blow % 2 == 0 ? near : random()) % bytes.size()] = static_cast<uint8_t>(random());
            }
            bytes.resize(round % 5 == 0 ? random() % bytes.size() : bytes.size());
            ASSERT_TRUE(ReplaceFile(victim, bytes));
        });
        ASSERT_TRUE(db().db_recover(Recovery::Repair));
        ASSERT_EQ(db().total_parents() + db().total_children(), 83U);
        for (int minor = 0; minor <= 81; ++minor) {
            ASSERT_FALSE(Find({1, minor}).empty()) << minor;
        }
    }
}

}  // namespace
}  // namespace kuralim::server
