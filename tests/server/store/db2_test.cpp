#include <random>

#include "kit/failing_disk.h"
#include "server/store/store_fixture.h"

namespace kuralim::server {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Db2Test = StoreFixture;
using Hits = std::vector<ParentHit>;

TEST_F(Db2Test, NumbersEntriesAndKeepsAParentsCounters) {
    EXPECT_EQ(Add(), (EntryNumber{1, 0}));
    EXPECT_EQ(Add({}, 1), (EntryNumber{1, 1}));
    EXPECT_EQ(Add({}, 1, 7), (EntryNumber{1, 7}));
    TaggedRecord rewrite{{"MAJR", "1"}, {"MINX", "0"}, {"MINC", "0"}, {"TITL", "書きかえ"}, {"FILE", "..\\X"}};
    EXPECT_EQ(db().set_parent_attr(rewrite), StoreResult::Stored);
    EXPECT_EQ(Add({}, 1), (EntryNumber{1, 8}));

    const TaggedRecord parent = Find({1, 0});
    EXPECT_EQ(parent.Get("TITL"), "書きかえ");
    EXPECT_EQ(parent.Get("FILE"), "C0001000");
    EXPECT_EQ(parent.Get("MINC"), "3");
    EXPECT_TRUE(parent.HasTag("DELF"));
    EXPECT_EQ(ReadDatabaseEntries(db().data_folder())->front().tags.Get("MINC"), "3");
    ExpectTotalsMatchPageStore();
}

TEST_F(Db2Test, RefusesWhatItCouldNotKeep) {
    Add({}, 8192, 0);
    Add({}, 8192, 999);
    const struct {
        int major;
        int minor;
        size_t padding;
        StoreResult expected;
    } cases[] = {
        {0, -1, 0, StoreResult::Refused},
        {8192, -1, 0, StoreResult::Refused},
        {5, -1, 0, StoreResult::NoParent},
        {5, 3, 0, StoreResult::NoParent},
        {8192, 0, 999, StoreResult::Refused},
        {5, 0, 890, StoreResult::Refused},  // Fits now, but could never be marked deleted.
        {65537, 0, 0, StoreResult::Refused},
    };
    for (const auto& each : cases) {
        TaggedRecord tags{{"PAD ", Sjis::Repeat('x', each.padding)}};
        EXPECT_EQ(TryAdd(tags, each.major, each.minor), each.expected) << each.major << '.' << each.minor;
    }
    EXPECT_EQ(ListFiles(db().note_folder()).size(), 2U);
    EXPECT_FALSE(Find({8192, 0}).HasTag("PAD "));
    EXPECT_EQ(db().total_parents() + db().total_children(), 2U);
}

TEST_F(Db2Test, Queries) {
    Add({{"FRMI", "7"}, {"DATE", "20260101000000"}, {"KEY1", "あり"}});
    Add({{"FRMI", "8"}, {"DATE", "20260301000000"}, {"KEY1", "ありの巣"}, {"KEY2", "あり"}}, 1);
    Add({{"FRMI", "7"}, {"DATE", "20260101000000"}, {"KEY2", "はち"}, {"KEY3", "ありの巣"}}, 1);
    Add({{"FRMI", "8"}, {"DATE", "20260101000000"}, {"KEY1", "はち"}});
    ASSERT_EQ(db().delete_record({1, 2}, true), EntryResult::Done);

    EXPECT_EQ(db().list_by_date("20260201000000"), (Hits{{1, 1}}));
    EXPECT_THAT(db().list_minors_by_date(1, "00000000000000"), ElementsAre(1, 2));
    EXPECT_THAT(db().list_minors_by_date(1, "20260201000000"), ElementsAre(1));
    EXPECT_THAT(db().list_minors_by_date(65537, "00000000000000"), IsEmpty());
    uint32_t entries = 0;
    EXPECT_EQ(db().list_by_id(8, entries), (Hits{{1, 1}, {2, 0}}));
    EXPECT_EQ(entries, 2U);
    EXPECT_THAT(db().list_by_id_major(1, 7), ElementsAre(2));
    EXPECT_EQ(db().search_keywords({"あり"}), (Hits{{1, 3}})) << "a double match counts twice";
    EXPECT_EQ(db().search_keywords({"あり", "はち"}), (Hits{{1, 1}}));
    EXPECT_THAT(db().search_keywords({"はち", "あり"}), IsEmpty()) << "later words are exact";
    EXPECT_THAT(db().search_category(1, {"あり"}), ElementsAre(1, 2));
}

TEST_F(Db2Test, ListsRefuseCollisionsAndNamesInUse) {
    Add({{"CAT1", "草"}, {"KEY1", "緑"}});
    Add({{"CAT1", "草花"}});
    keyword_list& categories = db().categories();
    ASSERT_EQ(categories.add("木", "き"), ListResult::Done);
    EXPECT_EQ(categories.add("木", "き"), ListResult::NameExists);
    EXPECT_EQ(categories.add("気", "き"), ListResult::ReadingExists);
    EXPECT_EQ(db().retag_category("草", "木", "き"), ListResult::BothExist);
    EXPECT_EQ(db().retag_category("花", "華", "はな"), ListResult::NoSuchEntry);
    EXPECT_EQ(db().change_category("草"), ListResult::CategoryInUse);
    EXPECT_EQ(db().change_keyword("緑"), ListResult::NoSuchEntry);
    EXPECT_EQ(Profile(StoreFile(".INI")).Get("Category", "K0003"), "き") << "saved at once";

    // The name is cut between characters, and the old name is the beginning of the new one.
    const Sjis longName = "草aあいうえおかきくけこさしすせそ";
    ASSERT_EQ(db().retag_category("草", longName, "あ"), ListResult::Done);
    EXPECT_EQ(Find({1, 0}).Get("CAT1"), longName.Mid(0, 31));
    EXPECT_EQ(Find({2, 0}).Get("CAT1"), "草花");
    Add({{"CAT1", "木"}}, 2, 0);
    EXPECT_EQ(db().change_category("草花"), ListResult::Done);
    Restart();
    EXPECT_THAT(db().categories().records(keyword_list::Filter::InUse),
                ElementsAre("HEADCNT 0011KANA002あNAME031" + longName.Mid(0, 31) + "++++",
                            "HEADCNT 0011KANA002きNAME002木++++"));

    Restart([&] {
        ASSERT_TRUE(Profile(StoreFile(".INI")).Change([](IniText& ini) {
            ini.SetSection("Keyword",
                           {{"Count", "2"}, {"N0001", "壊"}, {"C0001", "-1"}, {"N0002", "大"}, {"C0002", "70000"}});
        }));
    });
    EXPECT_EQ(db().keywords().use_count("壊"), 0);
    EXPECT_EQ(db().keywords().use_count("大"), 65535);
}

TEST_F(Db2Test, ListsSavedAgainPutBackWhatAnotherProgramChanged) {
    keyword_list& categories = db().categories();
    ASSERT_EQ(categories.add("木", "き"), ListResult::Done);
    const Profile file(StoreFile(".INI"));
    // Through the same parsed copy of the file, and by its bytes alone.
    const std::function<void()> changes[] = {
        [&] { ASSERT_TRUE(file.RemoveSection("Category")); },
        [&] { ASSERT_TRUE(ReplaceFile(file.FilePath(), Sjis("[Category]\r\nCount=0\r\n"))); },
    };
    for (const auto& change : changes) {
        ASSERT_TRUE(categories.save());
        change();
        ASSERT_TRUE(categories.save());
        EXPECT_EQ(file.Get("Category", "N0001"), "木");
    }
}

TEST_F(Db2Test, ARenameThatWouldLeaveAnEntryNoRoomToBeMarkedChangesNothing) {
    for (size_t padding = 800;; ++padding) {
        TaggedRecord tags{{"CAT1", "草"}, {"PAD ", Sjis::Repeat('x', padding)}};
        if (TryAdd(tags) != StoreResult::Stored) {
            break;  // The entry before is as full as it may be.
        }
    }
    const Sjis longName = Sjis::Repeat('y', 32);
    EXPECT_EQ(db().retag_category("草", longName, "ながい"), ListResult::NotStored);
    EXPECT_TRUE(db().categories().contains("草"));
    EXPECT_EQ(Find({1, 0}).Get("CAT1"), "草");
    EXPECT_EQ(db().delete_record({static_cast<int>(db().total_parents()), 0}, true), EntryResult::Done);
}

TEST_F(Db2Test, PurgeTakesOldMarksAndTheChildrenOfAParentThatGoes) {
    for (int major = 1; major <= 2; ++major) {
        Add({{"CAT1", "草"}});
        Add({}, major);
        Add({}, major);
    }
    ASSERT_EQ(db().delete_record({1, 0}, true), EntryResult::Done);
    ASSERT_EQ(db().delete_record({2, 2}, true), EntryResult::Done);
    clock.Set({2026, 5, 21, 0, 0, 1});
    ASSERT_EQ(db().delete_record({2, 0}, true), EntryResult::Done);
    clock.Set({2026, 5, 27, 0, 0, 0});
    db().purge_deleted();
    EXPECT_EQ(db().total_children(), 4U) << "off without HoldDates";

    school.SetSystem("DB", "HoldDates", "7");
    db().purge_deleted();
    EXPECT_THAT(db().parent_list(), ElementsAre(2));
    EXPECT_EQ(ListFiles(db().note_folder()).size(), 2U);
    EXPECT_EQ(db().categories().use_count("草"), 1);
    EXPECT_EQ(Find({2, 0}).Get("MINC"), "1");
    EXPECT_EQ(Add({}, 2), (EntryNumber{2, 3}));
    ExpectTotalsMatchPageStore();
}

TEST_F(Db2Test, ReadsGradeAndAgeAndSkipsGroupsThatCannotBeUsed) {
    Restart([&] {
        ASSERT_TRUE(Directory().Change([](IniText& ini) {
            ini.Set("Group 1", "Gakunen", "３年");
            ini.Set("Group 1", "CreateDate", "202503");
            ini.SetSection("Group 2", {{"Name", "外"}, {"ShortName", ".."}});
            ini.SetSection("Group 3", {{"ShortName", "D0001"}});
            ini.SetInt("System", "GroupCount", 3);
        }));
    });
    EXPECT_EQ(db().group().grade, 3);
    EXPECT_EQ(db().group().age, 2);
    EXPECT_EQ(registry.databases().size(), 1U);

    ASSERT_TRUE(MakeFolder(school.NetworkPath() / "DB/D0004"));
    const db2* made = registry.create({{"NAME", "花"}, {"GAKN", "４年"}, {"CTLG", "D0001"}}, 12);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->group().short_name(), "D0005");
    EXPECT_EQ(Directory().Get("Group 5", "Member1"), "B40000-B49999");
}

// Each write of each kind of change fails in turn, once or for good.
TEST_F(Db2Test, AFailingDiskCostsOnlyTheChangeThatWasRefused) {
    Add({{"KEY1", "親"}});
    uint32_t children = 0;
    Sjis title = "題";
    for (const bool onlyOnce : {true, false}) {
        bool struck = true;
        for (int after = 0; struck; ++after) {
            ASSERT_TRUE(db().db_recover(Recovery::Repair));
            TaggedRecord child{{"KEY1", "子"}};
            TaggedRecord parent{{"KEY1", "親"}, {"TITL", Sjis::Number(after)}};
            bool parentMayDiffer = false;
            {
                const kit::FailingDisk disk({.after = after, .onlyOnce = onlyOnce});
                if (TryAdd(child, 1) == StoreResult::Stored) {
                    ++children;
                    const bool rewritten = TryAdd(parent, 1, 0) == StoreResult::Stored;
                    title = rewritten ? parent.Get("TITL") : title;
                    parentMayDiffer = !rewritten && !onlyOnce;  // The undoing failed as well.
                }
                struck = disk.Struck();
            }
            Restart();
            title = parentMayDiffer ? Find({1, 0}).Get("TITL") : title;
            ASSERT_EQ(Find({1, 0}).Get("TITL"), title) << after;
            ASSERT_EQ(db().search_category(1, {"子"}).size(), children) << after;
            ASSERT_EQ(ListFiles(db().note_folder()).size(), children + 1) << after;
            ExpectTotalsMatchPageStore();
        }
    }
    EXPECT_GT(children, 0U);
}

/// The entries as a plain map, and what each query should make of them.
struct Model {
    template <class Weight>
    Hits Count(const Weight& weight) const {
        Hits hits;
        for (const auto& [number, tags] : entries) {
            if (const auto matches = static_cast<uint32_t>(weight(tags))) {
                if (hits.empty() || hits.back().major != static_cast<uint32_t>(number.major)) {
                    hits.push_back({static_cast<uint32_t>(number.major), 0});
                }
                hits.back().children += number.IsParent() ? 0 : matches;
            }
        }
        return hits;
    }
    void Rename(std::span<const Tag> fields, const Sjis& from, const Sjis& to) {
        for (auto& [number, tags] : entries) {
            for (const Tag field : fields) {
                tags[field] = tags[field] == from ? to : tags[field];
            }
        }
    }

    std::map<EntryNumber, TaggedRecord> entries;
};

TEST_F(Db2Test, ThreeThousandEntriesWithRenamesAndDeletionsAgreeWithAModel) {
    std::mt19937 random(5);
    std::vector<Sjis> names;
    for (int i = 0; i < 30; ++i) {
        names.push_back(Format("名%02d", i));
    }
    const auto anyName = [&]() -> Sjis& { return names[random() % names.size()]; };
    school.SetSystem("DB", "HoldDates", "1");
    Model model;
    for (int step = 1; model.entries.size() < 3000; ++step) {
        TaggedRecord tags{{"TITL", Sjis::Repeat('t', random() % 400)},
                          {"FRMI", Sjis::Number(random() % 20)},
                          {"DATE", Format("202601%02d000000", 1 + random() % 28)},
                          {"CAT1", anyName()},
                          {"KEY1", anyName()},
                          {"KEY2", anyName()},
                          {"KEY3", random() % 2 == 0 ? anyName() : Sjis()}};
        const auto known =
            model.entries.lower_bound({static_cast<int>(random() % 900), static_cast<int>(random() % 3)});
        const EntryNumber number = known != model.entries.end() ? known->first : EntryNumber{};
        const auto choice = random() % 20;
        if (choice == 0 && number.major != 0) {
            ASSERT_EQ(db().delete_record(number, true), EntryResult::Done);
            known->second["DELF"] = "1";
        } else {
            const int minor = choice < 4 ? number.minor : db2::kNextNumber;
            ASSERT_EQ(db().add_record(tags, choice > 15 ? 0 : number.major, minor), StoreResult::Stored);
            model.entries[number_of(tags)] = tags;
        }
        if (step % 400 == 0) {
            Sjis& name = anyName();
            const Sjis newName = Format("新%d", step);
            ASSERT_EQ(db().retag_keyword(name, newName, newName), ListResult::Done);
            ASSERT_EQ(db().retag_category(name, newName, newName), ListResult::Done);
            model.Rename(std::array<Tag, 4>{"CAT1", "KEY1", "KEY2", "KEY3"}, std::exchange(name, newName), newName);

            clock.Advance(std::chrono::hours(48));
            db().purge_deleted();
            const auto before = model.entries;
            std::erase_if(model.entries, [&](const auto& entry) {
                return entry.second.Get("DELF") == "1" || before.at(entry.first.Parent()).Get("DELF") == "1";
            });
            Restart();
        }
    }

    for (const auto& [number, tags] : model.entries) {
        const TaggedRecord stored = Find(number);
        for (const Tag tag : {"TITL", "CAT1", "KEY1", "KEY2", "KEY3", "DELF"}) {
            ASSERT_EQ(stored.Get(tag), tags.Get(tag));
        }
    }
    for (const Sjis& name : names) {
        EXPECT_EQ(db().search_keywords({name}), model.Count([&](const TaggedRecord& tags) {
            return std::ranges::count_if(kKeywordTags, [&](Tag tag) { return tags.Get(tag).StartsWith(name); });
        }));
        const auto uses = std::ranges::count(model.entries, name, [](const auto& e) { return e.second.Get("CAT1"); });
        EXPECT_EQ(db().categories().use_count(name), uses);
        ASSERT_EQ(db().change_category(name), ListResult::CategoryInUse);
        EXPECT_EQ(db().categories().use_count(name), uses) << "as the category key counts them";
    }
    uint32_t count = 0;
    EXPECT_EQ(db().list_by_id(7, count), model.Count([](const auto& tags) { return tags.Get("FRMI") == "7"; }));
    EXPECT_EQ(db().list_by_date("20260120000000"),
              model.Count([](const auto& tags) { return tags.Get("DATE") >= Sjis("20260120"); }));
    ExpectTotalsMatchPageStore();
}

}  // namespace
}  // namespace kuralim::server
