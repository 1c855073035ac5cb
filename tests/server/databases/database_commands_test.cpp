#include <gmock/gmock.h>

#include <sys/stat.h>

#include <atomic>
#include <map>
#include <set>

#include "base/clock.h"
#include "base/files.h"
#include "base/format.h"
#include "base/side_job.h"
#include "formats/database_files.h"
#include "formats/note/header.h"
#include "kit/school.h"
#include "kit/waiting.h"

namespace kuralim {
namespace {

using kit::ProtocolClient;
using testing::ElementsAre;
using testing::IsEmpty;

/// The numbers after the time in "030 OK <time> ...".
Sjis Counts(ProtocolClient& client, const Sjis& command) {
    return client.Require(command).After("OK ").After(" ");
}

std::vector<Sjis> Values(const std::vector<TaggedRecord>& records, Tag tag) {
    std::vector<Sjis> values;
    for (const TaggedRecord& record : records) {
        values.push_back(record.Get(tag));
    }
    return values;
}

/// kPupil has made database 1; kClassmate is an ordinary user of it.
class DatabaseCommands : public testing::Test {
protected:
    void SetUp() override {
        school.StartServer();
        maker.emplace(school.Login(kit::kPupil)).CreateDatabase("こん虫");
        pupil.emplace(Open(kit::kClassmate));
    }

    ProtocolClient Open(std::int32_t classNumber) const {
        ProtocolClient client = school.Login(classNumber);
        client.Require("310 DATABSE-OPEN 1");
        return client;
    }
    Path Note(const Sjis& name) const { return school.NetworkPath() / "DB/D0001" / name + ".NTD"; }
    static Sjis Upload(ProtocolClient& client, const Sjis& command, const TaggedRecord& record, const Sjis& note) {
        client.Require(command);
        client.SendRecord(record);
        client.SendData(note.View());
        return client.Receive();
    }
    static std::vector<Sjis> Move(ProtocolClient& client, const std::vector<Sjis>& moves = {}) {
        client.Require("660 mapwrite");
        for (const Sjis& move : moves) {
            client.Send(move);
        }
        client.Send("+++");
        return client.ReceiveFrames();
    }

    kit::School school;
    std::optional<ProtocolClient> maker;
    std::optional<ProtocolClient> pupil;
    const Bytes note = Bytes(3000, 'n');
};

TEST_F(DatabaseCommands, EntriesAreAddedSelectedAndRead) {
    EXPECT_EQ(maker->AddEntry({{"TITL", "あり"}, {"CAT1", "虫"}, {"KEY1", "黒い"}}, note), "30 OK 1.0 ");
    EXPECT_EQ(maker->AddEntry({{"TITL", "はち"}}, note), "30 OK 2.0 ");
    EXPECT_EQ(pupil->AddEntry({{"MAJR", "2"}, {"TITL", "巣"}, {"KEY1", "黒"}}, note), "30 OK 2.1 ");
    EXPECT_EQ(pupil->AddEntry({{"MAJR", "2"}, {"TITL", "みつ"}}, note), "30 OK 2.2 ");
    EXPECT_EQ(pupil->AddEntry({{"MAJR", "9"}}, note), "369 DB_NOT_RECORD\r\n");
    EXPECT_EQ(pupil->AddEntry({{"TITL", Sjis::Repeat('x', 999)}}, note), "009 NOT_OPENED\r\n");

    EXPECT_EQ(Counts(*pupil, "500 DB_TOTAL_GET"), "2 2");
    const auto parents = pupil->AskRecords("510 DB_MAJOR_SEND 1-20");
    EXPECT_THAT(Values(parents, "FILE"), ElementsAre("DB\\D0001\\C0001000.NTD", "DB\\D0001\\C0002000.NTD"));
    EXPECT_THAT(Values(parents, "OWNR"), ElementsAre("0", "0"));
    EXPECT_THAT(pupil->AskRecords("510 DB_MAJOR_SEND 1-0"), IsEmpty());
    EXPECT_EQ(Counts(*pupil, "530 DB_MINOR_GET 0 2"), "2");
    EXPECT_THAT(Values(pupil->AskRecords("520 DB_MINOR_SEND 2-9"), "TITL"), ElementsAre("みつ"));

    EXPECT_EQ(Counts(*pupil, "570 DATABASE_GET 0 黒"), "2 1");
    EXPECT_THAT(Values(pupil->AskRecords("510 DB_MAJOR_SEND 1-20"), "MINC"), ElementsAre("0", "1"));
    EXPECT_EQ(Counts(*pupil, "570 DATABASE_GET 2 黒"), "1");
    EXPECT_EQ(Counts(*pupil, "580 DB_BANGO_GET"), "2 2");
    EXPECT_THAT(Values(pupil->AskRecords("510 DB_MAJOR_SEND 1-20"), "MAJR"), ElementsAre("2"));
    EXPECT_EQ(pupil->Ask("550 CHOOSE 1 9"), "551 NO 9.0");
    EXPECT_TRUE(pupil->Receive().EndsWith(" 1\r\n"));
    EXPECT_EQ(Counts(*pupil, "560 CHOOSE 2 2"), "1");

    EXPECT_THAT(Values(pupil->AskRecords("590 DB_ATTRIB 2.1"), "OWNR"), ElementsAre("1"));
    EXPECT_EQ(pupil->AskData("610 DB_RECEIVE 2.1"), Sjis::FromBytes(note));
    pupil->Require("605 db_receive0 2.1");
    EXPECT_EQ(pupil->Receive(), "DB\\D0001\\C0002001.NTD");
    ASSERT_TRUE(RemoveFile(Note("C0002002")));
    EXPECT_EQ(pupil->Ask("605 db_receive0 2.2"), "614 FILE_NOT_FOUND");
    for (const Sjis& event :
         std::vector<Sjis>{R"("Add-Oya","こん虫","D0001",,0,"あり","虫","黒い")",
                           R"("KeySearch","こん虫","D0001",0,2,1,"黒")", R"("View","こん虫","D0001",2,1)"}) {
        EXPECT_TRUE(school.EventLog().Contains(event)) << event;
    }
}

TEST_F(DatabaseCommands, NewEntriesAreThoseSinceThePreviousDayOfUse) {
    Upload(*maker, "361 ADD_RECORD2", {{"DATE", "20200101120000"}}, "old");
    Upload(*maker, "361 ADD_RECORD2", {{"DATE", "20200301080000"}}, "new");
    EXPECT_EQ(Counts(*pupil, "541 DB_TIME_GET2"), "2 0");
    ASSERT_TRUE(Profile(school.HomeFolder(kit::kClassmate) / "CONTEXT.INI").Set("DB2", "D0001", "20200301100000"));
    pupil->Require("500 DB_TOTAL_GET");
    pupil->Require("500 DB_TOTAL_GET");
    EXPECT_EQ(Counts(*pupil, "541 DB_TIME_GET2"), "1 0");
    EXPECT_EQ(Counts(*pupil, Format("540 TIME %d", LocalTime{2020, 3, 2}.ToTime())), "0 0");
}

TEST_F(DatabaseCommands, AReplacementKeepsTheEntrysIdentityAndACutOneChangesNothing) {
    ProtocolClient teacher = Open(kit::kTeacher);
    teacher.Require("406 DB_EXCHANGEMODE");
    pupil->AddEntry({{"TITL", "あり"}, {"KEY1", "一"}, {"KEY2", "二"}, {"KEY3", "三"}}, note);
    const TaggedRecord hostile{{"TITL", "新"}, {"FILE", "..\\X"}, {"MAJR", "5"}, {"FRMI", "1"}, {"DELF", "1"}};
    EXPECT_EQ(Upload(*pupil, "365 dbput2 1 0", hostile, "second"), "030 OK 1.0 ");
    pupil->Require("410 DB_ATTRIB 1.0 2 赤 青");
    EXPECT_EQ(pupil->Ask("410 DB_ATTRIB 7.0 1 虫"), "419 DB_NOT_RECORD");
    const TaggedRecord entry = pupil->AskRecords("590 DB_ATTRIB 1.0").at(0);
    EXPECT_EQ(entry.Get("TITL") + entry.Get("OWNR") + entry.Get("DELF") + entry.Get("KEY2") + entry.Get("KEY3"),
              "新1青");

    maker->Require("360 ADD_RECORD");
    pupil->Require("365 dbput2 1 0");
    for (auto* client : {&maker, &pupil}) {
        (*client)->SendRecord({{"TITL", "切れた"}});
        (*client)->Send("half a note");
    }
    EXPECT_EQ(Counts(teacher, "500 DB_TOTAL_GET"), "1 0") << "stalled clients hold nobody up";
    maker.reset();
    pupil.reset();
    ASSERT_TRUE(kit::WaitUntil([&] { return teacher.AskFrames("046 USERLISTT").size() == 1; }));
    EXPECT_THAT(Values(teacher.AskRecords("510 DB_MAJOR_SEND 1-9"), "TITL"), ElementsAre("新"));
    EXPECT_EQ(*ReadText(Note("C0001000")), "second");
}

TEST_F(DatabaseCommands, RightsAreTheServersToCheck) {
    maker->AddEntry({{"TITL", "親"}}, note);
    maker->AddEntry({{"MAJR", "1"}}, note);
    const auto expectReplies = [](ProtocolClient& client, std::initializer_list<std::pair<Sjis, Sjis>> cases) {
        for (const auto& [command, reply] : cases) {
            EXPECT_EQ(client.Ask(command), reply) << command;
        }
    };
    expectReplies(*pupil, {{"366 TAGS 1 0", "369 YOUR_NOT_OWNER"},
                           {"370 DB_DEL_REC 1.0 1", "379 YOUR_NOT_OWNER"},
                           {"370 DB_DEL_REC 1.1 1", "030 OK"},
                           {"410 DB_ATTRIB 1.1 1 虫", "419 YOUR_NOT_OWNER"},
                           {"380 DB-DELETE 1", "389 YOUR_NOT_OWNER"},
                           {"390 DB-DELETE-CHECK 1", "399 YOUR_NOT_OWNER"},
                           {"620 DB_RENAME HEADMAP 0011++++", "629 YOUR_NOT_OWNER"},
                           {"651 mappngsave", "659 YOUR_NOT_OWNER"},
                           {"671 maptagsave HEAD++++", "679 YOUR_NOT_OWNER"},
                           {"330 CATEGORY-ADD HEADMODE0010KANA004むしNAME002虫++++", "030 OK"}});
    EXPECT_EQ(pupil->AddEntry({{"MAJR", "1"}, {"MINR", "0"}}, note), "369 YOUR_NOT_OWNER\r\n");
    expectReplies(*maker, {{"365 dbput2 1 0", "369 YOUR_NOT_OWNER"},
                           {"405 DB_EDITMODE", "409 YOUR_NOT_OWNER"},
                           {"620 DB_RENAME HEADNAME001 ++++", "009 NOT_OPENED"}});

    ProtocolClient teacher = Open(kit::kTeacher);
    teacher.Require("405 DB_EDITMODE");
    expectReplies(*maker, {{"360 ADD_RECORD", "369 YOUR_NOT_OWNER"},
                           {"350 KEYWORD-DEL HEADMODE0012NAME002虫++++", "359 YOUR_NOT_OWNER"},
                           {"370 DB_DEL_REC 1.1 0", "379 YOUR_NOT_OWNER"}});
    EXPECT_EQ(teacher.AddEntry({}, note), "30 OK 2.0 ");

    teacher.CreateDatabase("成績", "先生");
    expectReplies(*pupil, {{"310 DATABSE-OPEN 2", "008 NO_DATABASE"},
                           {"305 DBCLOSE", "030 OK"},
                           {"390 DB-DELETE-CHECK 2", "399 YOUR_NOT_OWNER"},
                           {"500 DB_TOTAL_GET", "509 DB_NOT_OPENED"},
                           {"630 db_check", "009 DB_NOT_OPENED"}});
    EXPECT_THAT(Values(pupil->AskRecords("300 DATABASE-LIST"), "MARK"), ElementsAre("*"));
    EXPECT_THAT(Values(teacher.AskRecords("300 DATABASE-LIST"), "OYA "), ElementsAre("2", "0"));
}

TEST_F(DatabaseCommands, AnEntryFiledUnderAnotherNameTellsWhoSentIt) {
    pupil->AddEntry({{"FRMB", "30105"}, {"SNDB", "30105"}}, note);
    const TaggedRecord entry = pupil->AskRecords("590 DB_ATTRIB 1.0").at(0);
    EXPECT_EQ(entry.Get("FRMB"), "30105");
    EXPECT_EQ(entry.Number("SNDB"), kit::kClassmate);
}

TEST_F(DatabaseCommands, TheMakerRenamesAndMarksAndTheLastToLeaveWritesTheTotals) {
    const Profile directory(DatabaseDirectoryFile(school.KuralimPath()));
    maker->Require("620 DB_RENAME HEADNAME004むしDELF0011++++");
    maker->Require("390 DB-DELETE-CHECK 1");
    maker->Require("380 DB-DELETE 1");
    EXPECT_EQ(directory.Get("Group 1", "Name") + directory.Get("Group 1", "Delete"), "むし1");
    EXPECT_EQ(maker->Ask("390 DB-DELETE-CHECK 1"), "040 DB_DELETE");
    EXPECT_EQ(maker->Receive(), "030 OK\n");
    maker->Require("385 DB-RECOVER 1");
    EXPECT_EQ(directory.GetInt("Group 1", "Delete"), 0);

    pupil->AddEntry({}, note);
    maker->Require("305 DBCLOSE");
    EXPECT_EQ(Counts(*pupil, "630 db_check"), "1");
    pupil->Logout();
    EXPECT_EQ(directory.Get("Group 1", "Total_Oya"), "1");
    maker->Require("310 DATABSE-OPEN 1");
    EXPECT_EQ(Counts(*maker, "630 db_check"), "0");

    // Without its folder no database can be made, but the server carries on.
    const Path folder = school.KuralimPath() / "DB";
    ASSERT_TRUE(MoveFile(folder, folder + ".away"));
    EXPECT_EQ(maker->Ask("420 ADD_DB HEADNAME001x++++"), "429 DB_NOT_CREATE");
    ASSERT_TRUE(MoveFile(folder + ".away", folder));
    EXPECT_EQ(maker->Ask("420 ADD_DB HEADNAME001x++++"), "030 OK");
}

/// Which file each of a folder's names is, and when it was last written.
std::map<std::string, std::tuple<ino_t, std::int64_t, std::int64_t>> States(const Path& folder) {
    std::map<std::string, std::tuple<ino_t, std::int64_t, std::int64_t>> states;
    for (const FileInfo& file : ListFiles(folder)) {
        struct stat about {};
        if (::stat(file.path.Native().c_str(), &about) == 0) {
            states[file.path.Utf8()] = {about.st_ino, about.st_mtim.tv_sec * 1'000'000'000 + about.st_mtim.tv_nsec,
                                        about.st_ctim.tv_sec * 1'000'000'000 + about.st_ctim.tv_nsec};
        }
    }
    return states;
}

TEST_F(DatabaseCommands, ASessionThatOnlyReadsLeavesEveryFileOfTheDatabaseAsItWas) {
    pupil->AddEntry({{"TITL", "あり"}, {"CAT1", "虫"}, {"KEY1", "黒い"}}, note);
    maker->Require("305 DBCLOSE");
    pupil->Require("305 DBCLOSE");
    const Path directory = DatabaseDirectoryFile(school.KuralimPath());
    const Path folder = DatabaseFolder(school.KuralimPath(), "D0001");
    const Sjis lists = *ReadText(folder / "DB2.INI");
    const auto was = States(directory.Parent());
    const auto wasInFolder = States(folder);
    ASSERT_TRUE(was.contains(directory.Utf8()));
    ASSERT_TRUE(wasInFolder.contains((folder / "DB2.INI").Utf8()));

    ProtocolClient& reader = *pupil;
    reader.Require("310 DATABSE-OPEN 1");
    EXPECT_EQ(Counts(reader, "500 DB_TOTAL_GET"), "1 0");
    EXPECT_EQ(Counts(reader, "570 DATABASE_GET 0 黒"), "1 0");
    EXPECT_THAT(Values(reader.AskRecords("340 KEYWORD_GET 1"), "NAME"), ElementsAre("黒い"));
    EXPECT_EQ(reader.AskData("610 DB_RECEIVE 1.0"), Sjis::FromBytes(note));
    reader.Require("305 DBCLOSE");
    EXPECT_EQ(States(directory.Parent()), was);
    EXPECT_EQ(States(folder), wasInFolder);
    EXPECT_EQ(Profile(directory).Get("Group 1", "Total_Oya"), "1");

    // A session that changes something still writes at its close.
    reader.Require("310 DATABSE-OPEN 1");
    reader.Require("350 KEYWORD-ADD HEADMODE0010KANA004あおNAME002青++++");
    reader.Require("305 DBCLOSE");
    EXPECT_NE(*ReadText(folder / "DB2.INI"), lists);
    maker->Require("310 DATABSE-OPEN 1");
    EXPECT_THAT(Values(maker->AskRecords("340 KEYWORD_GET 0"), "NAME"), ElementsAre("青", "黒い"));
}

TEST_F(DatabaseCommands, TheDisplaySwitchesChooseByGradeAndAge) {
    pupil->Logout();
    for (const Sjis& grade : std::vector<Sjis>{"１年", "３年", "４年", "６年"}) {
        maker->CreateDatabase(grade, grade);
    }
    school.SetSystem("DB", "SHOW_MY_SITE", "0");
    maker->Require("004 reset");
    const Profile directory(DatabaseDirectoryFile(school.KuralimPath()));
    const int created = directory.GetInt("Group 2", "CreateDate");
    ASSERT_TRUE(directory.SetInt("Group 2", "CreateDate", created - 20000));
    ASSERT_TRUE(directory.Set("Group 5", "SchoolTel", "0600000002"));
    maker->Require("004 reset");
    ProtocolClient viewer = school.Login(kit::kClassmate);
    EXPECT_THAT(Values(viewer.AskRecords("300 DATABASE-LIST"), "NAME"), ElementsAre("こん虫", "１年", "３年", "６年"));
    viewer.Logout();

    // A section without a school number was written by hand at this school.
    maker->Require("004 reset");
    school.SetSystem("DB", "SHOW_OTHER_SITE", "0");
    ASSERT_TRUE(directory.Remove("Group 3", "SchoolTel"));
    maker->Require("004 reset");
    EXPECT_THAT(Values(school.Login(kit::kClassmate).AskRecords("300 DATABASE-LIST"), "NAME"),
                ElementsAre("こん虫", "１年", "３年"));
}

TEST_F(DatabaseCommands, ListsAndBookmarks) {
    pupil->AddEntry({{"KEY1", "赤"}}, note);
    pupil->Require("350 KEYWORD-ADD HEADMODE0010KANA004あおNAME002青++++");
    EXPECT_EQ(pupil->Ask("350 KEYWORD-ADD HEADMODE0010KANA004あおNAME002蒼++++"), "352 NO");
    EXPECT_EQ(pupil->Ask("350 KEYWORD-DEL HEADMODE0012NAME002赤++++"), "354 NO");
    EXPECT_EQ(pupil->Ask("350 KEYWORD_PUT HEADMODE0017++++"), "359 MODE_NOT_OPENED");
    pupil->Require("350 KEYWORD-REP HEADMODE0011OLDN002赤KANA004べにNAME002紅++++");
    EXPECT_THAT(Values(pupil->AskRecords("340 KEYWORD_GET 0"), "NAME"), ElementsAre("青", "紅"));
    EXPECT_THAT(Values(pupil->AskRecords("340 KEYWORD_GET 1"), "NAME"), ElementsAre("紅"));

    for (const Sjis& key : std::vector<Sjis>{"C0001000", "C0007001", "C0007002", "C0007001"}) {
        pupil->Require("460 Shiori " + key);
    }
    EXPECT_THAT(pupil->AskFrames("465 Shiori 0"), ElementsAre("C0001000", "C0007002"));
    EXPECT_THAT(pupil->AskFrames("465 Shiori 7"), ElementsAre("C0007002"));

    pupil->Logout();
    school.Put(school.KuralimPath() / "DB/KAMOKU.TXT", "国語\r\n理科");
    maker->Require("005 RESETFILE");
    EXPECT_THAT(maker->AskFrames("435 KAMOKU_GET"), ElementsAre("国語\r\n", "理科\r\n"));
}

TEST_F(DatabaseCommands, TwoClientsSeeEachOthersMoves) {
    maker->AddEntry({{"MAPX", "1"}, {"MAPY", "1"}}, note);
    pupil->AddEntry({}, note);
    const Sjis first = "HEADMAJR0011MAPX00210MAPY00210++++";
    const Sjis again = "HEADMAJR0011MAPX00220MAPY00220++++";
    const Sjis other = "HEADMAJR0012MAPX00230MAPY00230++++";
    EXPECT_THAT(Move(*pupil), ElementsAre("HEADMAJR0011MAPX0011MAPY0011++++"));
    EXPECT_THAT(Move(*maker, {first}), IsEmpty());
    EXPECT_THAT(Move(*maker, {again, "HEADMAJR0012++++"}), IsEmpty());
    EXPECT_THAT(Move(*pupil, {other, first}), ElementsAre(again)) << "the first card is not the pupil's to move";
    EXPECT_THAT(Move(*maker), ElementsAre(other));
    EXPECT_THAT(Move(*pupil), IsEmpty());
    EXPECT_THAT(Values(pupil->AskRecords("510 DB_MAJOR_SEND 1-2"), "MAPX"), ElementsAre("20", "30"));

    const Sjis spread = "HEADMAJR0012MAPX00240MAPY00240++++";
    Move(*maker, {spread});
    EXPECT_THAT(Move(*pupil), ElementsAre(spread)) << "a manager moves any card";
}

TEST_F(DatabaseCommands, TheMapsPictureAndSettings) {
    const auto savePicture = [&](ByteView picture) {
        maker->Require("651 mappngsave");
        maker->SendData(picture);
        return Counts(*maker, "652 mapupdate");
    };
    EXPECT_EQ(savePicture(note), "1");
    EXPECT_EQ(pupil->AskData("650 LOAD"), Sjis::FromBytes(note));
    EXPECT_EQ(savePicture({}), "2");
    EXPECT_EQ(pupil->Ask("650 LOAD"), "008 NO_FILE");

    EXPECT_EQ(pupil->Ask("670 maptagload"), "008 NOT_FOUND");
    maker->Require("671 maptagsave HEADMAP 0011++++");
    pupil->Require("670 maptagload");
    EXPECT_EQ(pupil->Receive(), "HEADMAP");
}

TEST_F(DatabaseCommands, EveryAcknowledgedEntrySurvivesAKill) {
    constexpr int kWriters = 10;
    maker->AddEntry({}, note);
    struct Acknowledged {
        std::map<Sjis, Sjis> titles;  // By number.
        std::set<Sjis> marked;
    };
    Acknowledged all;
    for (int round = 1; round <= 3; ++round) {
        std::atomic<int> added = 0;
        const auto write = [&](int writer, ProtocolClient client) {
            Acknowledged acknowledged;
            try {
                for (int i = 0;; ++i, ++added) {
                    const Sjis title = Format("%d-%d-%d.", round, writer, i);
                    const TaggedRecord record{{"MAJR", i % 4 == 0 ? "1" : "0"}, {"TITL", title}, {"KEY2", title}};
                    const Sjis number = client.AddEntry(record, title.Fitted(300).View()).Words().at(2);
                    acknowledged.titles[number] = title;
                    if (i % 3 == 0) {
                        client.Require("370 DB_DEL " + number + " 1");
                        acknowledged.marked.insert(number);
                    }
                }
            } catch (const std::runtime_error&) {
                return acknowledged;  // The server is gone.
            }
        };
        std::vector<ProtocolClient> clients;
        for (int writer = 0; writer < kWriters; ++writer) {
            clients.push_back(Open(kit::kPupil + 2 + writer));
        }
        std::vector<SideJob<Acknowledged>> writers;
        for (int writer = 0; writer < kWriters; ++writer) {
            writers.emplace_back([&write, writer, client = std::move(clients[writer])]() mutable {
                return write(writer, std::move(client));
            });
        }
        EXPECT_TRUE(kit::WaitUntil([&] { return added >= 100; }));
        school.KillServer();
        for (auto& writer : writers) {
            const Acknowledged acknowledged = writer.Take();
            for (const auto& entry : acknowledged.titles) {
                EXPECT_TRUE(all.titles.insert(entry).second) << entry.first << " was given twice";
            }
            all.marked.insert(acknowledged.marked.begin(), acknowledged.marked.end());
        }
        school.StartServer();
    }

    const DatabaseInfo info = ReadDatabaseDirectory(school.KuralimPath()).front();
    EXPECT_EQ(ReadPageStore(school.KuralimPath() / "DB/D0001")->size(), std::size_t(info.parents + info.children));
    ProtocolClient reader = Open(kit::kPupil);
    EXPECT_FALSE(all.marked.empty());
    for (const auto& [number, title] : all.titles) {
        const std::vector<TaggedRecord> entry = reader.AskRecords("590 DB_ATTRIB " + number);
        EXPECT_THAT(Values(entry, "TITL"), ElementsAre(title));
        if (all.marked.contains(number)) {
            EXPECT_THAT(Values(entry, "DELF"), ElementsAre("1")) << number;
        }
        EXPECT_EQ(reader.AskData("610 DB_RECEIVE " + number), title.Fitted(300));
        EXPECT_TRUE(Counts(reader, "570 DATABASE_GET 0 " + title).StartsWith("1 "));
    }
    EXPECT_TRUE(school.EventLog().Contains("\"DBPACK\",\"D0001が前回クローズされませんでした\""));
}

TEST_F(DatabaseCommands, ADatabaseComesBackFromWhatIsLeftOfItsFiles) {
    const auto noteOf = [](const Sjis& title) {
        NoteHeader header;
        header.Set(NoteField::Title, title);
        return Bytes(header.View().begin(), header.View().end());
    };
    maker->AddEntry({{"TITL", "あり"}, {"CAT1", "虫"}, {"KEY1", "黒"}}, noteOf("あり"));
    pupil->AddEntry({{"MAJR", "1"}, {"TITL", "巣"}, {"KEY2", "赤"}}, noteOf("巣"));
    maker->AddEntry({{"TITL", "はち"}}, noteOf("はち"));
    maker->Require("370 DB_DEL 2.0 1");

    for (const Sjis& lost : std::vector<Sjis>{".IDX", ".PG"}) {
        SCOPED_TRACE(lost);
        maker.reset();
        pupil.reset();
        ASSERT_EQ(school.StopServer(), 0);
        ASSERT_TRUE(RemoveFile(school.KuralimPath() / "DB/D0001/DB2" + lost));
        school.StartServer();
        ProtocolClient reader = Open(kit::kClassmate);
        EXPECT_EQ(Counts(reader, "500 DB_TOTAL_GET"), "2 1");
        EXPECT_THAT(Values(reader.AskRecords("590 DB_ATTRIB 1.1"), "TITL"), ElementsAre("巣"));
        EXPECT_THAT(Values(reader.AskRecords("590 DB_ATTRIB 2.0"), "DELF"), ElementsAre("1"));
        EXPECT_EQ(Counts(reader, "570 DATABASE_GET 0 黒"), "1 0");
        EXPECT_EQ(Counts(reader, "570 DATABASE_GET 0 赤"), "1 1");
        EXPECT_EQ(reader.AskData("610 DB_RECEIVE 1.0"), Sjis::FromBytes(noteOf("あり")));
    }
    EXPECT_EQ(Open(kit::kPupil).AddEntry({{"MAJR", "1"}}, note), "30 OK 1.2 ") << "no number is given twice";
}

}  // namespace
}  // namespace kuralim
