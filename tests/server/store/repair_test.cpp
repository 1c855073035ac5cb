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
