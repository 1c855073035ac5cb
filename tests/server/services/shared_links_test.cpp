#include <gmock/gmock.h>
#include <unistd.h>

#include "base/files.h"
#include "base/format.h"
#include "formats/database_files.h"
#include "kit/school.h"

namespace kuralim {
namespace {

using kit::ProtocolClient;
using testing::HasSubstr;

constexpr char kOtherPc[] = "127.0.0.2";

// Every classroom account may write the shared folders. A pupil who puts a link, or a second name of a file of the
// same disk, where a note lies must get none of what it leads to through the commands that hand notes out.
TEST(SharedLinks, ANoteOrMapThatLeadsToAPasswordOrTheSettingsGivesNoneOfTheirBytes) {
    kit::School school;
    school.SetPassword(kit::kTeacher, "せんせい");
    school.SetPassword(kit::kClassmate, "ひみつ");
    const Path password = school.HomeFolder(kit::kTeacher) / "PASSWORD.TXT";
    const Path settings = school.SystemFile();
    school.StartServer();

    ProtocolClient pupil = school.Login(kit::kPupil);
    const Sjis note = "NOTE of the pupil";
    for (int i = 0; i < 2; ++i) {
        pupil.Post("全校", {{"TITL", "見てね"}}, note.View());
        pupil.SendMail({{"TOB ", "30102"}, {"TITL", "見てね"}}, note.View());
    }
    pupil.CreateDatabase("こん虫");
    pupil.AddEntry({{"TITL", "あり"}}, note.View());
    pupil.AddEntry({{"TITL", "はち"}}, note.View());

    const Path board = school.NetworkPath() / "BBS/B0001";
    const Path mail = school.NetworkPath() / "MAIL" / Format("M%06lu", school.Member(kit::kClassmate).userId);
    const Path database = school.NetworkPath() / "DB/D0001";
    const auto entry = [&](int major) { return database / (EntryNumber{major, 0}.NoteName() + ".NTD"); };
    const auto symbolic = [](const Path& file, const Path& target) {
        ASSERT_TRUE(RemoveFile(file));
        ASSERT_TRUE(MakeLink(file, target));
    };
    const auto hard = [](const Path& file, const Path& target) {
        ASSERT_TRUE(RemoveFile(file));
        ASSERT_EQ(::link(target.Native().c_str(), file.Native().c_str()), 0);
    };
    symbolic(board / "B0000001.NTD", password);
    hard(board / "B0000002.NTD", settings);
    symbolic(mail / "R0000001.NTD", settings);
    hard(mail / "R0000002.NTD", password);
    symbolic(entry(1), password);
    hard(entry(2), settings);
    ASSERT_TRUE(MakeLink(database / "MAP.PNG", settings));

    ProtocolClient classmate = school.ConnectFrom(kOtherPc);
    classmate.Login(kit::kClassmate, "ひみつ");
    const struct {
        const char* command;
        const char* refusal;
    } asks[] = {
        {"230 BBS-RECIVE 全校 B0000001", "239 NO_BBS"},
        {"240 GET 全校 B0000002", "249 NO_BBS"},
        {"245 GET 全校 B0000001", "254 NO_BBS"},
        {"130 MAIL-RECIVE R0000001", "009 NO_MAIL"},
        {"160 MAIL-RECIVE2 R0000002", "009 NO_MAIL"},
        {"165 MAIL-RECIVE2 R0000001", "009 NO_MAIL"},
        {"310 DATABSE-OPEN 1", "030 OK"},
        {"600 DB_RECEIVE 1.0", "609 FILE_NOT_FOUND"},
        {"610 DB_RECEIVE 2.0", "619 FILE_NOT_FOUND"},
        {"605 db_receive0 1.0", "614 FILE_NOT_FOUND"},
        {"650 LOAD", "008 NO_FILE"},
    };
    for (const auto& ask : asks) {
        EXPECT_EQ(classmate.Ask(Sjis::FromUtf8(ask.command)), Sjis::FromUtf8(ask.refusal)) << ask.command;
    }
    // Still in step: nothing of a note came after a refusal.
    classmate.Require("500 DB_TOTAL_GET");

    const std::string told = school.ServerOutput();
    for (const Path& file :
         {board / "B0000001.NTD", board / "B0000002.NTD", mail / "R0000001.NTD", entry(2), database / "MAP.PNG"}) {
        EXPECT_THAT(told, HasSubstr(file.Native() + " は")) << "the administrator hears which file";
    }
}

// A pupil chooses the names in the shared folders: the administrator hears of a refused one with no control character
// of its name, which would begin a line of the journal of its own, as if the server had said it, or steer the terminal
// that shows it.
TEST(SharedLinks, ARefusedFileIsNamedWithoutTheControlCharactersOfItsName) {
    kit::School school;
    school.StartServer();
    ProtocolClient pupil = school.Login(kit::kPupil);
    const Path notes = school.NoteFolder(kit::kPupil);
    ASSERT_TRUE(MakeFolders(notes) &&
                MakeLink(notes / Path::FromUtf8("x\nKuralim終了\x1b[2J.NTD"), school.SystemFile()));
    pupil.Ask("830 note_list");
    const std::string told = school.ServerOutput();
    EXPECT_THAT(told, HasSubstr("/x?Kuralim終了?[2J.NTD は"));
    EXPECT_THAT(told, testing::Not(HasSubstr("\x1b")));
    EXPECT_THAT(told, testing::Not(HasSubstr("\nKuralim終了\x1b")));
}

// A folder of the shared ones that a pupil replaced by a link to another gets nothing written into it.
TEST(SharedLinks, AMailboxFolderThatLeadsElsewhereTakesNoMail) {
    kit::School school;
    school.StartServer();
    ProtocolClient pupil = school.Login(kit::kPupil);
    pupil.SendMail({{"TOB ", "30102"}}, Sjis("first").View());
    const Path mail = school.NetworkPath() / "MAIL" / Format("M%06lu", school.Member(kit::kClassmate).userId);
    const Path home = school.HomeFolder(kit::kTeacher);
    ASSERT_TRUE(MakeFolders(home) && RemoveTree(mail) && MakeLink(mail, home));

    pupil.Require("120 MAIL-SEND");
    pupil.SendRecord({{"TOB ", "30102"}});
    EXPECT_EQ(pupil.Receive(), "009 CREATE_ERROR\r\n");
    EXPECT_TRUE(ListFiles(home).empty());
    EXPECT_THAT(school.ServerOutput(), HasSubstr((mail / "UPLOAD.NTD").Native() + " は"));
}

}  // namespace
}  // namespace kuralim
