#include <gtest/gtest.h>

#include <set>

#include "base/files.h"
#include "formats/admin_paths.h"
#include "formats/board_files.h"
#include "formats/numbered_key.h"
#include "formats/password.h"
#include "formats/password_file.h"
#include "formats/password_proof.h"
#include "formats/roster_file.h"
#include "formats/spool_set.h"
#include "kit/places.h"

namespace kuralim {
namespace {

TEST(Password, IsPaddedWithZeroBytesAndChecked) {
    EXPECT_EQ(EncodePassword("abc"), "MjZhYmMAAAAA");
    EXPECT_EQ(EncodePassword("a").size(), 8U);
    EXPECT_EQ(EncodePassword(""), "");
    EXPECT_EQ(DecodePassword(EncodePassword("ひみつ 14")), Sjis("ひみつ 14"));
    EXPECT_FALSE(DecodePassword("MjZhYnMAAAAA"));
    EXPECT_FALSE(DecodePassword(""));
}

// One reader for the server, the roster manager and the tests: the same file means the same to each of them.
TEST(PasswordFile, ReadsWhatItWroteByteForByteAndTellsAnUnreadableFileFromNone) {
    const kit::ScratchFolder scratch;
    const Path member = scratch.Root() / "home/U230001";
    const struct {
        const char* contents;  ///< Nothing: no file at all.
        const char* stored;
        std::int32_t classInCharge;
    } cases[] = {
        {nullptr, "", 0},
        {"[Config]\r\nPassWord=\r\n", "", 0},
        {"[Config]\r\nClass=301\r\n", "", 301},
        {"[config]\r\npassword=MjZhYmMAAAAA\r\nClass=3\r\n", "MjZhYmMAAAAA", 3},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.contents ? each.contents : "no file");
        RemoveTree(member).Ignore();
        if (each.contents) {
            ASSERT_TRUE(MakeFolders(member) && ReplaceFile(member / kPasswordFileName, AsBytes(each.contents)));
        }
        const Result<PasswordEntry> entry = ReadPasswordFile(member);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->stored, each.stored);
        EXPECT_EQ(entry->HasPassword(), *each.stored != '\0');
        EXPECT_EQ(entry->classInCharge, each.classInCharge);
    }

    RemoveTree(member).Ignore();
    ASSERT_TRUE(WriteStoredPassword(member, EncodePassword("abc") + Sjis::Repeat('x', 60)));
    ASSERT_TRUE(WriteClassInCharge(member, 102));
    EXPECT_EQ(ReadText(member / kPasswordFileName).ValueOr({}),
              "[Config]\r\nPassWord=MjZhYmMAAAAA" + Sjis::Repeat('x', 51) + "\r\nClass=102\r\n");
    ASSERT_TRUE(WriteClassInCharge(member, 0));
    EXPECT_EQ(ReadPasswordFile(member)->classInCharge, 0);

    // Whether a folder in its place holds a password nobody can tell.
    ASSERT_TRUE(RemoveTree(member) && MakeFolders(member / kPasswordFileName));
    EXPECT_FALSE(ReadPasswordFile(member));
    EXPECT_FALSE(WriteStoredPassword(member, "MjZhYmMAAAAA"));
}

// The server and every client must make the same proof: HMAC-SHA-256 of the challenge's text under the stored form.
TEST(PasswordProof, IsTheKeyedHashOfTheChallengeUnderTheStoredForm) {
    const Sjis challenge = Sjis::Repeat('0', 64);
    const Sjis proof = "84e9da25a2e1661213856d997bdbbf2826ee5f35c6913590fdd57ca064550c6d";
    EXPECT_EQ(*PasswordProof("MjZhYmMAAAAA", challenge), proof);
    EXPECT_EQ(*PasswordProof("", challenge), "013e60350b8e6efb013b5dda71a4803f2963e371d6b9bdd2d7e52e8c66e2f47d");
    EXPECT_TRUE(CheckPasswordProof(proof, "MjZhYmMAAAAA", challenge));
    EXPECT_TRUE(CheckPasswordProof(proof.Upper(), "MjZhYmMAAAAA", challenge));
    for (const Sjis& wrong : {proof.Left(63), proof + "0", proof.Left(63) + "x", Sjis()}) {
        EXPECT_TRUE(CheckPasswordProof(wrong, "MjZhYmMAAAAA", challenge).IsDenied()) << wrong;
    }
    EXPECT_TRUE(CheckPasswordProof(proof, "MjZhYmMAAAAA", challenge.Left(63) + "1").IsDenied());

    const Sjis fresh = NewChallenge();
    EXPECT_EQ(fresh.size(), 64U);
    EXPECT_NE(fresh, NewChallenge());
}

TEST(CsvScan, ReadsTexts) {
    using Comma = FieldScanner::QuotedComma;
    const struct {
        Sjis line;
        Comma comma;
        Sjis first;
        Sjis second;
    } cases[] = {
        {"\"a\"\"b\",x", Comma::EndsField, "a\"b", "x"}, {"\"a,b\",c", Comma::EndsField, "a", "b\""},
        {"\"a,b\",c", Comma::IsText, "a,b", "c"},        {" ab  ,cd", Comma::EndsField, "ab  ", "cd"},
        {"\"ab\"cd,ef", Comma::EndsField, "ab", "cd"},   {"", Comma::EndsField, "", ""},
    };
    for (const auto& c : cases) {
        Sjis first = "unset";
        Sjis second = "unset";
        CsvScan(c.line, "%s,%s", {&first, &second}, c.comma);
        EXPECT_EQ(std::pair(first, second), std::pair(c.first, c.second)) << c.line;
    }
}

TEST(CsvScan, ReadsNumbers) {
    const struct {
        Sjis line;
        std::string_view format;
        int first;
        int second;
    } cases[] = {
        {"12abc,7", "%d%d", 12, 7},   {" -5 , 3", "%u%d", 0, 3},   {" -5 , -3", "%lu%l", -5, -3},
        {"4294967297", "%d%d", 1, 0}, {"1,2", "%ls%x%d%%d", 1, 2},
    };
    for (const auto& c : cases) {
        int first = -99;
        int second = -99;
        CsvScan(c.line, c.format, {&first, &second});
        EXPECT_EQ(std::pair(first, second), std::pair(c.first, c.second)) << c.line << ' ' << c.format;
    }
}

TEST(RosterFile, ListsMembersInFileOrderWithDoubles) {
    const kit::ScratchFolder folder;
    const Path file = folder.Put("Meibo.ini",
                                 "[member]\r\nU030002=\"山田　花子\",0,,0510105\r\nX1=\"no\"\r\n"
                                 "U030002=\"表\",1,105,0590901\r\n[Count]\r\nU9=1\r\n");
    const std::vector<RosterMember> members = ReadMembers(file);
    ASSERT_EQ(members.size(), 2U);
    EXPECT_EQ(members[0].Value(), "\"山田　花子\",0,,0510105");
    EXPECT_EQ(members[0].UserId(), 30002U);
    EXPECT_EQ(members[0].ClassNumber(), 10105);
    EXPECT_EQ(members[1].classOverride, 105);
}

TEST(AdminPaths, FollowEtcPathForTheSchoolButNotForTheFolders) {
    const kit::ScratchFolder folder;
    folder.Put("NOTESYS.INI", "[System]\r\nKuralimPath=/here\r\nHomePath=/home\r\nNetworkPath=\r\n");
    EXPECT_EQ(SchoolPaths::Read(AdminPaths::Find(folder.Root())).kuralimPath, "/here");
    // The server's own rule fills in what is missing, but not what is empty.
    EXPECT_EQ(SchoolPaths::Read(AdminPaths::Find(folder.Root())).networkPath, "");
    EXPECT_EQ(SchoolPaths::Read(AdminPaths::Find(folder.Root()), kServerPathRules).networkPath, "");
    const kit::ScratchFolder missing;
    missing.Put("NOTESYS.INI", "[System]\r\nKuralimPath=/here\r\n");
    EXPECT_EQ(SchoolPaths::Read(AdminPaths::Find(missing.Root())).networkPath, "");
    EXPECT_EQ(SchoolPaths::Read(AdminPaths::Find(missing.Root()), kServerPathRules).networkPath, "/here");

    folder.Put("ADMINKIT.INI", "[System]\r\nEtcPath=/etc/school\r\nKuralimPath=/there\r\nSpoolPath=spool\r\n");
    const AdminPaths paths = AdminPaths::Find(folder.Root());
    EXPECT_EQ(paths.systemFile, "/etc/school/NOTESYS.INI");
    const SchoolPaths folders = SchoolPaths::Read(paths);
    EXPECT_EQ(folders.kuralimPath, "/there");
    EXPECT_EQ(folders.homePath, "");
    EXPECT_EQ(folders.spoolPath, folder / "spool");
    EXPECT_EQ(SchoolPaths::Read(paths, kRosterPathRules).homePath, "/home");
}

TEST(AdminPaths, SayWhyThereIsNoSchoolToWorkOn) {
    const kit::ScratchFolder pc;
    const kit::ScratchFolder server;
    const Path adminFile = pc / "ADMINKIT.INI";
    EXPECT_TRUE(AdminPaths::Find(pc.Root()).MissingSchool().Contains(adminFile.Text() + "がありません"));

    pc.Put("ADMINKIT.INI", "[System]\r\nEtcPath=" + server.Root().Text() + "\r\n");
    const Sjis wrongFolder = AdminPaths::Find(pc.Root()).MissingSchool();
    EXPECT_TRUE(wrongFolder.Contains("EtcPath") && wrongFolder.Contains(server.Root().Text())) << wrongFolder;

    server.Put("NOTESYS.INI", "[System]\r\n");
    EXPECT_EQ(AdminPaths::Find(pc.Root()).MissingSchool(), "");
    // On the server itself the settings lie beside the programs.
    EXPECT_EQ(AdminPaths::Find(server.Root()).MissingSchool(), "");
}

TEST(BoardFile, ADamagedEntryHidesNoOther) {
    const auto posts =
        ReadPosts(IniText::Parse("[BBS2]\r\nEnd=3\r\nBBS0000001=000007,0,HEADTITL0\r\nDEL0000002=1,0,HEAD++++\r\n"
                                 "BBS0000003=000007,4,HEADTITL003a,b++++\r\n"));
    ASSERT_EQ(posts.size(), 1U);
    EXPECT_EQ(posts.at(3).readCount, 4);
    EXPECT_EQ(posts.at(3).record, "HEADTITL003a,b++++");
}

TEST(BoardFile, OnlyKeysOfTheServersOwnShapeArePosts) {
    const std::vector<std::pair<Sjis, std::optional<std::int32_t>>> cases = {
        {"BBS0000012", 12},
        {"bbs0000012", 12},
        {"BBS12345678", 12345678},
        {"BBS2147483647", INT32_MAX},
        {"BBS0000000", std::nullopt},
        {"BBS-000012", std::nullopt},
        {"BBS+000012", std::nullopt},
        {"BBS 0000012", std::nullopt},
        {"BBS0000012x", std::nullopt},
        {"BBS00000x2", std::nullopt},
        {"BBS12", std::nullopt},
        {"BBS00000012", std::nullopt},
        {"BBS2147483648", std::nullopt},
        {"BBS", std::nullopt},
        {"DEL0000012", std::nullopt},
    };
    Sjis file = "[BBS2]\r\nEnd=3\r\n";
    std::set<std::int32_t> posts;
    for (const auto& [key, number] : cases) {
        EXPECT_EQ(NumberedKey(key, "BBS"), number) << key.Utf8();
        file += key + "=000007,0,HEAD++++\r\n";
        if (number) {
            posts.insert(*number);
        }
    }
    EXPECT_EQ(NumberedKey("DEL0000012", "DEL"), 12);
    EXPECT_EQ(NumberedKey("B0000012", "B"), 12);
    EXPECT_EQ(NumberedKey("B12", "B"), std::nullopt);
    EXPECT_EQ(NumberedKey("MAIL0000012", "MAIL"), 12);
    std::set<std::int32_t> read;
    for (const auto& [number, post] : ReadPosts(IniText::Parse(file))) {
        read.insert(number);
    }
    EXPECT_EQ(read, posts);
}

TEST(SpoolSet, IsListedOnlyWhenCompleteAndNeverClaimedTwice) {
    const kit::ScratchFolder folder;
    const SpoolSet set(folder.Root(), 7);
    ASSERT_TRUE(set.Claim());
    EXPECT_TRUE(set.Claim().IsExisting());
    EXPECT_TRUE(SpoolSet::List(folder.Root()).empty());

    ASSERT_TRUE(set.Complete("HEADTITL003a\0b++++"));
    folder.Put("b0000007.tit", "extra");
    const Path neighbour = folder.Put("B00000071.HDR", "other");
    const std::vector<SpoolSet> sets = SpoolSet::List(folder.Root());
    ASSERT_EQ(sets.size(), 1U);
    EXPECT_EQ(*sets[0].ReadHeader(), Sjis("HEADTITL003a\0b++++")) << "a zero byte inside a value is the record's own";

    ASSERT_TRUE(sets[0].Remove());
    ASSERT_EQ(ListFiles(folder.Root()).size(), 1U);
    EXPECT_TRUE(Exists(neighbour));
}

}  // namespace
}  // namespace kuralim
