#include <unistd.h>

#include <gmock/gmock.h>

#include <regex>
#include <set>
#include <sstream>

#include "base/files.h"
#include "base/process.h"
#include "base/profile.h"
#include "base/socket.h"
#include "formats/admin_paths.h"
#include "formats/password.h"
#include "formats/password_file.h"
#include "kit/places.h"
#include "kit/protocol_client.h"
#include "kit/reserved_port.h"
#include "kit/waiting.h"

namespace kuralim {
namespace {

using testing::IsSupersetOf;

/// Runs a command to its end; its output, or a failure with that output.
std::string RunToEnd(const kit::ScratchFolder& folder, const Path& program, const std::vector<std::string>& arguments,
                     const std::map<std::string, std::string>& environment = {}) {
    const Path output = folder / "output";
    RemoveFile(output).Ignore();
    Result<Process> started = Process::Start(program, arguments, {.environment = environment, .output = output});
    EXPECT_TRUE(started.Ok()) << program.Utf8();
    const int code = started.Ok() ? started->Wait() : -1;
    std::string text(AsChars(ReadFile(output).ValueOr({})));
    EXPECT_EQ(code, 0) << program.Utf8() << ": " << text;
    return text;
}

std::string Utf8File(const Path& file) {
    return std::string(AsChars(ReadFile(file).ValueOr({})));
}

/// The value of the first "Key=value" line.
std::string ValueOf(const std::string& text, const std::string& key) {
    std::smatch found;
    return std::regex_search(text, found, std::regex("(^|\n)" + key + "=([^\n]*)")) ? found[2].str() : "";
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string ConfiguredPrefix() {
    return ValueOf(Utf8File(kit::BuildFolder() / "CMakeCache.txt"), "CMAKE_INSTALL_PREFIX:PATH");
}

/// The names in packaging/packages-LIST.txt.
std::vector<std::string> ListedPackages(const std::string& list) {
    std::vector<std::string> names;
    for (const std::string& line :
         Lines(Utf8File(kit::SourceFolder() / Path::FromUtf8("packaging/packages-" + list + ".txt")))) {
        if (!line.empty() && line[0] != '#') {
            names.push_back(line);
        }
    }
    return names;
}

/// The names of a relation field such as Depends, without versions.
std::set<std::string> Related(const kit::ScratchFolder& folder, const Path& package, const char* field) {
    std::set<std::string> names;
    std::istringstream list(RunToEnd(folder, "dpkg-deb", {"--field", package.Native(), field}));
    for (std::string item; std::getline(list, item, ',');) {
        item.erase(0, item.find_first_not_of(" \n"));
        if (!item.empty()) {
            names.insert(item.substr(0, item.find_first_of(" (\n")));
        }
    }
    return names;
}

/// What `kuralim-setup server` says the first teacher's password is.
std::string ShownPassword(const std::string& told) {
    std::smatch found;
    return std::regex_search(told, found, std::regex("logs in with the password (\\S+)")) ? found[1].str() : "";
}

/// Each file and folder below `root` with its owner, group and mode.
std::string Owners(const kit::ScratchFolder& folder, const Path& root) {
    return RunToEnd(folder, "find", {root.Native(), "-printf", "%P %u:%g %m\\n"});
}

TEST(Installation, LaysOutProgramsUnitDesktopEntriesAndDocuments) {
    const kit::ScratchFolder folder;
    RunToEnd(folder, "cmake", {"--install", kit::BuildFolder().Native()}, {{"DESTDIR", (folder / "root").Native()}});
    const std::string prefix = ConfiguredPrefix();
    ASSERT_FALSE(prefix.empty());
    const Path root = folder / Path::FromUtf8("root" + prefix);
    const Path programs = root / "lib/kuralim";

    for (const char* program : {"KRHOSTD", "POSTMAN-EXCHANGE", "KRDESK", "KRWRITE", "KRBROWS", "POSTMAN", "POSTCFG",
                                "KRROSTR", "KRPRESS", "KRWEBGEN", "KRWEBSET", "kuralim", "kuralim-setup"}) {
        EXPECT_EQ(::access((programs / Path::FromUtf8(program)).Native().c_str(), X_OK), 0) << program;
    }
    for (const char* command : {"bin/kuralim", "bin/kuralim-setup"}) {
        EXPECT_EQ(::access((root / Path::FromUtf8(command)).Native().c_str(), X_OK), 0) << command;
    }
    // What kuralim-setup copies into a school, and the documents Debian asks for.
    for (const char* file :
         {"lib/kuralim/starter/server/programs/NOTESYS.INI", "lib/kuralim/starter/every_pc/programs/KRDESKCL.INI",
          "lib/kuralim/starter/teacher/programs/ADMINKIT.INI", "lib/kuralim/KRDSMP.BMP", "lib/kuralim/KRDSMP.WAV",
          "lib/kuralim/site/index.htm", "lib/kuralim/libkrbrows_print.so", "share/doc/kuralim-common/README.md",
          "share/doc/kuralim-common/docs/administration.md", "share/doc/kuralim-server/copyright",
          "share/doc/kuralim-desktop/changelog.gz", "share/man/man1/kuralim.1.gz", "share/man/man8/kuralim-setup.8.gz",
          "share/man/man8/kuralim-server.8.gz"}) {
        EXPECT_TRUE(IsFile(root / Path::FromUtf8(file))) << file;
    }
    EXPECT_FALSE(ListFiles(programs / "sample_pictures/stamps").empty());

    // The unit must start the installed server, and wait for the settings that "kuralim-setup server" makes.
    const std::string unit = Utf8File(root / "lib/systemd/system/kuralim-server.service");
    EXPECT_EQ(ValueOf(unit, "ExecStart"), prefix + "/lib/kuralim/KRHOSTD");
    EXPECT_EQ(ValueOf(unit, "User"), "kuralim");
    const std::string home = ValueOf(unit, "Environment");
    ASSERT_TRUE(home.starts_with("KURALIM_HOME=/srv/kuralim/")) << home;
    EXPECT_EQ(ValueOf(unit, "ConditionPathExists"), home.substr(home.find('=') + 1) + "/NOTESYS.INI");
    EXPECT_EQ(ValueOf(unit, "ReadWritePaths"), "/srv/kuralim");

    // Only the client's entry is in every PC's menu; kuralim-setup gives the teachers' programs theirs.
    EXPECT_THAT(ListFiles(root / "share/applications", "*.desktop"),
                testing::ElementsAre(testing::Field(&FileInfo::name, "kuralim-KRDESK.desktop")));
    const std::vector<FileInfo> entries = ListFiles(programs / "menu", "*.desktop");
    ASSERT_EQ(entries.size(), 3U);
    for (const FileInfo& entry : entries) {
        const std::string text = Utf8File(entry.path);
        const std::string exec = ValueOf(text, "Exec");
        ASSERT_TRUE(exec.starts_with("kuralim ")) << exec;
        EXPECT_EQ(::access((programs / Path::FromUtf8(exec.substr(8))).Native().c_str(), X_OK), 0) << exec;
        const Path icon = root / "share/icons/hicolor/scalable/apps" / Path::FromUtf8(ValueOf(text, "Icon") + ".svg");
        EXPECT_THAT(Utf8File(icon), testing::HasSubstr("<svg")) << icon.Utf8();
        EXPECT_FALSE(ValueOf(text, "Name").empty());
    }
}

TEST(Installation, TheUnitIsConfinedAndValid) {
    const kit::ScratchFolder folder;
    RunToEnd(folder, "cmake", {"--install", kit::BuildFolder().Native(), "--prefix", (folder / "usr").Native()});
    const Path unit = folder / "usr/lib/systemd/system/kuralim-server.service";
    // systemd only warns of a key it does not know, and ignores it.
    EXPECT_EQ(RunToEnd(folder, "systemd-analyze", {"verify", unit.Native()}), "");
    const std::string rating = RunToEnd(folder, "systemd-analyze", {"security", "--offline=true", unit.Native()});
    std::smatch found;
    ASSERT_TRUE(std::regex_search(rating, found, std::regex("Overall exposure level for \\S+: ([0-9.]+)"))) << rating;
    EXPECT_LT(std::stod(found[1].str()), 4.0) << rating;
}

TEST(Installation, GivesASchoolWhoseFirstTeacherLogsInWithTheShownPasswordAndNeverOverwritesIt) {
    const kit::ScratchFolder folder;
    const Path school = folder / "school";
    const Profile system(school / "programs/NOTESYS.INI");
    const kit::ReservedPort port;
    const Path setup = folder / "usr/bin/kuralim-setup";
    const std::map<std::string, std::string> menu = {{"KURALIM_MENU_FOLDER", (folder / "menu").Native()}};
    RunToEnd(folder, "cmake", {"--install", kit::BuildFolder().Native(), "--prefix", (folder / "usr").Native()});
    std::string password = ShownPassword(RunToEnd(folder, setup, {"server", school.Native()}, menu));
    ASSERT_GE(password.size(), 8U);
    for (const char* file : {"programs/KRDESKCL.INI", "programs/KRDSMP.WAV", "programs/COUNTRY.TXT", "www/index.htm",
                             "data/BBS/BBS.INI", "data/DB/DATABASE.INI", "home/U800001/PASSWORD.TXT"}) {
        EXPECT_TRUE(IsFile(school / Path::FromUtf8(file))) << file;
    }
    EXPECT_EQ(system.Get("Postman", "Exec"), (folder / "usr/lib/kuralim/POSTMAN-EXCHANGE").Text());
    // The school is in another folder than /srv/kuralim, and the entries say so.
    for (const char* program : {"KRROSTR", "POSTCFG", "KRDESK"}) {
        const std::string entry =
            Utf8File(folder / "menu" / Path::FromUtf8(std::string("kuralim-") + program + ".desktop"));
        EXPECT_EQ(ValueOf(entry, "Exec"), "env KURALIM_HOME=" + (school / "programs").Utf8() + " kuralim " + program);
        EXPECT_EQ(ValueOf(entry, "TryExec"), (folder / "usr/lib/kuralim/kuralim").Utf8());
    }

    // As after an upgrade: the school's changes stay, what is missing comes back, and no password is made again.
    ASSERT_TRUE(system.SetInt("Config", "Port", port.Number()));
    ASSERT_TRUE(ReplaceFile(school / "www/index.htm", Sjis("our own page")));
    ASSERT_TRUE(RemoveFile(school / "programs/KRDSMP.WAV"));
    EXPECT_EQ(ShownPassword(RunToEnd(folder, setup, {"server", school.Native()}, menu)), "");
    EXPECT_EQ(system.GetInt("Config", "Port"), port.Number());
    EXPECT_EQ(ReadText(school / "www/index.htm").ValueOr({}), Sjis("our own page"));
    EXPECT_TRUE(IsFile(school / "programs/KRDSMP.WAV"));
    // A school set up by version 1.0 has the first teacher without a password; another roster is left alone.
    ASSERT_TRUE(RemoveFile(school / "home/U800001/PASSWORD.TXT"));
    const Path roster = school / "programs/MEIBO.INI";
    const Sjis starterRoster = ReadText(roster).ValueOr({});
    ASSERT_TRUE(ReplaceFile(roster, Sjis("[Member]\r\nU800002=\"two\",0,,2690901\r\n")));
    EXPECT_EQ(ShownPassword(RunToEnd(folder, setup, {"server", school.Native()}, menu)), "");
    EXPECT_FALSE(IsFile(school / "home/U800001/PASSWORD.TXT"));
    ASSERT_TRUE(ReplaceFile(roster, starterRoster));
    password = ShownPassword(RunToEnd(folder, setup, {"server", school.Native()}, menu));
    ASSERT_GE(password.size(), 8U);

    Result<Process> server =
        Process::Start(folder / "usr/bin/kuralim", {"KRHOSTD"},
                       {.environment = {{"KURALIM_HOME", (school / "programs").Native()}}, .killOnDestruction = true});
    ASSERT_TRUE(kit::WaitUntil([&] { return Socket::Connect("127.0.0.1", port.Number()).Ok(); }));
    kit::ProtocolClient teacher(port.Number());
    EXPECT_TRUE(teacher.Login(90901, Sjis::FromUtf8(password)).StartsWith("030"));
    EXPECT_THAT(teacher.AskRecords("203 BBS-LIST"), testing::SizeIs(2));
}

// A school set up by version 1.0 has no password for its first teacher, though the server may have written the
// teacher's class into PASSWORD.TXT; a rerun gives one there and leaves every other key, and every password, alone.
TEST(Installation, ARerunGivesTheFirstTeacherAPasswordOnlyWhereThereIsNone) {
    const kit::ScratchFolder folder;
    const Path school = folder / "school";
    const Path setup = folder / "usr/bin/kuralim-setup";
    const std::map<std::string, std::string> menu = {{"KURALIM_MENU_FOLDER", (folder / "menu").Native()}};
    RunToEnd(folder, "cmake", {"--install", kit::BuildFolder().Native(), "--prefix", (folder / "usr").Native()});
    RunToEnd(folder, setup, {"server", school.Native()}, menu);
    const Path home = school / "home/U800001";
    const Path file = home / "PASSWORD.TXT";
    const struct {
        const char* name;
        const char* before;  // nullptr: no file
        bool given;
        const char* kept;  // a line that stays
    } cases[] = {
        {"no file", nullptr, true, ""},
        {"only the class", "[Config]\r\nClass=20101\r\n", true, "Class=20101\r\n"},
        {"an empty password", "[Other]\r\nPassWord=x\r\n[ config ]\r\n password = \r\nClass=1", true, "PassWord=x\r\n"},
        {"no section", "stray", true, "stray\r\n"},
        {"a password in a second [Config]", "[Config]\r\nClass=1\r\n[CONFIG]\r\nPassWord=QkJiAAA=\r\n", true,
         "Class=1\r\n"},
        {"a password", "[config]\r\npassword=QkJiAAA=\r\n", false, "password=QkJiAAA=\r\n"},
    };
    for (const auto& each : cases) {
        RemoveFile(file).Ignore();
        if (each.before) {
            ASSERT_TRUE(ReplaceFile(file, Sjis::FromBytes(each.before)));
        }
        const std::string password = ShownPassword(RunToEnd(folder, setup, {"server", school.Native()}, menu));
        const std::string after = Utf8File(file);
        EXPECT_THAT(after, testing::HasSubstr(each.kept)) << each.name;
        if (!each.given) {
            EXPECT_EQ(password, "") << each.name;
            EXPECT_EQ(after, each.before) << each.name;
            continue;
        }
        ASSERT_GE(password.size(), 8U) << each.name;
        // As the server reads it: the first PassWord of the first [Config].
        EXPECT_EQ(ReadPasswordFile(home).ValueOr({}).stored, EncodePassword(Sjis::FromUtf8(password))) << each.name;
        EXPECT_EQ(ShownPassword(RunToEnd(folder, setup, {"server", school.Native()}, menu)), "") << each.name;
        EXPECT_EQ(Utf8File(file), after) << each.name;
    }

    // Anyone in the group kuralim may put a link there; root must not write through it.
    const Path elsewhere = folder / "elsewhere";
    ASSERT_TRUE(RemoveFile(file));
    ASSERT_EQ(::symlink(elsewhere.Native().c_str(), file.Native().c_str()), 0);
    Result<Process> refused =
        Process::Start(setup, {"server", school.Native()}, {.environment = menu, .output = folder / "refused"});
    ASSERT_TRUE(refused.Ok());
    EXPECT_NE(refused->Wait(), 0);
    EXPECT_THAT(Utf8File(folder / "refused"), testing::HasSubstr("PASSWORD.TXT is not a plain file"));
    EXPECT_FALSE(Exists(elsewhere));
    ASSERT_TRUE(RemoveFile(file));
    // Nor through one in place of a settings file.
    const Path boards = school / "data/BBS/BBS.INI";
    ASSERT_TRUE(RemoveFile(boards));
    ASSERT_EQ(::symlink(elsewhere.Native().c_str(), boards.Native().c_str()), 0);
    RunToEnd(folder, setup, {"server", school.Native()}, menu);
    EXPECT_FALSE(Exists(elsewhere));

    // Nor is a teacher without that name in the roster given one.
    ASSERT_TRUE(RemoveFile(file));
    ASSERT_TRUE(ReplaceFile(school / "programs/MEIBO.INI", Sjis("[Member]\r\nU800002=\"two\",0,,2690901\r\n")));
    EXPECT_EQ(ShownPassword(RunToEnd(folder, setup, {"server", school.Native()}, menu)), "");
    EXPECT_FALSE(Exists(file));
}

// The client compares the codec's form of what is typed with what kuralim-setup stored, so both must agree to the byte.
TEST(Installation, SetupStoresAPasswordOfAnyLengthAsTheClientEncodesIt) {
    const kit::ScratchFolder folder;
    const std::string encoder = "source <(sed -n '/^encode_password()/,/^}/p' \"$0\") && encode_password \"$1\"";
    const std::string setup = (kit::SourceFolder() / "packaging/kuralim-setup").Native();
    for (const std::string password : {"a", "ab", "abc", "abcd", "a\"'\\$`!~", "Zz9-Zz9-Zz9", "abcdefghijklmn"}) {
        EXPECT_EQ(RunToEnd(folder, "bash", {"-c", encoder, setup, password}),
                  EncodePassword(Sjis::FromBytes(password)).Raw())
            << password;
    }
}

TEST(Installation, ClassroomAndTeachersPcsGetWhatTheirAccountsNeed) {
    const kit::ScratchFolder folder;
    const Path setup = folder / "usr/bin/kuralim-setup";
    RunToEnd(folder, "cmake", {"--install", kit::BuildFolder().Native(), "--prefix", (folder / "usr").Native()});
    const Path classroom = folder / "classroom";
    const Path staff = folder / "staff";
    RunToEnd(folder, setup, {"classroom", "server.school.example", classroom.Native()},
             {{"KURALIM_MENU_FOLDER", (folder / "classroom-menu").Native()}});
    RunToEnd(folder, setup, {"teacher", "server.school.example", staff.Native()},
             {{"KURALIM_MENU_FOLDER", (folder / "staff-menu").Native()}});

    // Any account runs the client on a pupils' PC, and none may change what the others' clients read: KRDESKCL.INI
    // names the server and the programs that open a note's files.
    EXPECT_EQ(RunToEnd(folder, "find", {classroom.Native(), staff.Native(), "-perm", "-o+w"}), "");
    // On a pupils' PC every account reaches the shared folders as one number, which must change nothing there
    // either; on a teacher's PC a teacher's account, in the group kuralim, writes the school's name for every account.
    EXPECT_EQ(RunToEnd(folder, "stat",
                       {"-c", "%a", (classroom / "programs").Native(), (classroom / "programs/KRDESKCL.INI").Native(),
                        (staff / "programs").Native(), (staff / "programs/KRDESKCL.INI").Native()}),
              "755\n644\n2775\n664\n");
    if (::geteuid() == 0) {
        EXPECT_EQ(RunToEnd(folder, "find", {(classroom / "programs").Native(), "-not", "-user", "root"}), "");
    }
    EXPECT_EQ(Profile(classroom / "programs/KRDESKCL.INI").Get("Config", "ServerAddress"), "server.school.example");
    EXPECT_FALSE(Exists(classroom / "programs/ADMINKIT.INI"));
    EXPECT_FALSE(Exists(folder / "classroom-menu/kuralim-KRROSTR.desktop"));

    // A teacher's PC reaches the server's settings through the folder where its programs are mounted.
    const AdminPaths paths = AdminPaths::Find(staff / "programs");
    EXPECT_EQ(paths.etcFolder, staff / "etc");
    EXPECT_TRUE(IsFolder(paths.etcFolder));
    const SchoolPaths read = SchoolPaths::Read(paths);
    const std::pair<Path, Path> folders[] = {
        {read.kuralimPath, "data"}, {read.homePath, "home"}, {read.httpPath, "www"}, {read.logDir, "log"}};
    for (const auto& [found, name] : folders) {
        EXPECT_EQ(found, staff / name) << name.Utf8();
        EXPECT_TRUE(IsFolder(staff / name)) << name.Utf8();
    }
    EXPECT_TRUE(IsFile(folder / "staff-menu/kuralim-KRROSTR.desktop"));
    EXPECT_TRUE(IsFile(folder / "staff-menu/kuralim-POSTCFG.desktop"));

    // The server moves to another PC: run again with its address, each PC names it, and keeps the rest.
    for (const auto& [role, school] : {std::pair("classroom", classroom), std::pair("teacher", staff)}) {
        const Path settings = school / "programs/KRDESKCL.INI";
        ASSERT_TRUE(Profile(settings).Set("Config", "Port", "12346"));
        const std::string told = RunToEnd(folder, setup, {role, "192.168.10.5", school.Native()},
                                          {{"KURALIM_MENU_FOLDER", (folder / "menus").Native()}});
        EXPECT_THAT(told, testing::HasSubstr("192.168.10.5")) << role;
        const Profile moved(settings);
        EXPECT_EQ(moved.Get("Config", "ServerAddress"), "192.168.10.5") << role;
        EXPECT_EQ(moved.Get("Config", "Port"), "12346") << role;
        EXPECT_EQ(moved.Get("Config", "NetworkPath"), (school / "share").Text()) << role;
        EXPECT_EQ(RunToEnd(folder, "stat", {"-c", "%a", settings.Native()}),
                  std::string(role) == "teacher" ? "664\n" : "644\n")
            << role;
        EXPECT_THAT(Utf8File(settings), testing::Not(testing::ContainsRegex("[^\r]\n"))) << role;
    }
}

// Every account of the server PC reaches programs: a pupil's there must read neither the roster nor the mail
// account's password, also in a school whose earlier version left them open.
TEST(Installation, OnlyTheSchoolsGroupReadsTheRosterAndThePasswords) {
    const kit::ScratchFolder folder;
    const Path school = folder / "school";
    const Path setup = folder / "usr/bin/kuralim-setup";
    const std::map<std::string, std::string> menu = {{"KURALIM_MENU_FOLDER", (folder / "menu").Native()}};
    RunToEnd(folder, "cmake", {"--install", kit::BuildFolder().Native(), "--prefix", (folder / "usr").Native()});
    RunToEnd(folder, setup, {"server", school.Native()}, menu);
    const auto modes = [&](const std::vector<const char*>& names) {
        std::vector<std::string> arguments = {"-c", "%n %a"};
        for (const char* name : names) {
            arguments.push_back((school / Path::FromUtf8(name)).Native());
        }
        return std::regex_replace(RunToEnd(folder, "stat", arguments), std::regex(school.Native() + "/"), "");
    };
    EXPECT_EQ(modes({"programs/NOTESYS.INI", "programs/MEIBO.INI", "programs/CLASNAME.INI", "programs/KRDESKCL.INI",
                     "home", "home/U800001", "home/U800001/PASSWORD.TXT"}),
              "programs/NOTESYS.INI 660\nprograms/MEIBO.INI 660\nprograms/CLASNAME.INI 660\n"
              "programs/KRDESKCL.INI 664\nhome 2770\nhome/U800001 2770\nhome/U800001/PASSWORD.TXT 660\n");
    // Every pupil writes the shared folders as kuralim: no other account of the server's PC may run what is left there.
    const char* shares = "share 2770\nnotes 2770\neveryone 2770\n";
    EXPECT_EQ(modes({"share", "notes", "everyone"}), shares);

    // As an earlier version left them; a link is not followed.
    const Path elsewhere = folder / "elsewhere";
    ASSERT_TRUE(ReplaceFile(elsewhere, Sjis("x")));
    ASSERT_TRUE(ReplaceFile(school / "programs/Meibo.25", Sjis("[Member]\r\n")));
    ASSERT_EQ(::symlink(elsewhere.Native().c_str(), (school / "programs/Clasname.25").Native().c_str()), 0);
    RunToEnd(folder, "chmod",
             {"0664", (school / "programs/MEIBO.INI").Native(), (school / "programs/Meibo.25").Native(),
              (school / "programs/NOTESYS.INI").Native(), elsewhere.Native()});
    RunToEnd(folder, "chmod",
             {"2775", (school / "share").Native(), (school / "notes").Native(), (school / "everyone").Native()});
    RunToEnd(folder, setup, {"server", school.Native()}, menu);
    EXPECT_EQ(modes({"programs/MEIBO.INI", "programs/Meibo.25", "programs/NOTESYS.INI"}),
              "programs/MEIBO.INI 660\nprograms/Meibo.25 660\nprograms/NOTESYS.INI 660\n");
    EXPECT_EQ(modes({"share", "notes", "everyone"}), shares);
    EXPECT_EQ(RunToEnd(folder, "stat", {"-c", "%a", elsewhere.Native()}), "664\n");
}

/// The guide's block of shell commands that holds `marker`.
std::string GuideCommands(const char* guide, const std::string& marker) {
    const std::string text = Utf8File(kit::SourceFolder() / Path::FromUtf8(guide));
    for (std::size_t at = text.find("```sh\n"); at != std::string::npos; at = text.find("```sh\n", at + 1)) {
        const std::size_t from = at + 6;
        const std::string block = text.substr(from, text.find("```", from) - from);
        if (block.find(marker) != std::string::npos) {
            return block;
        }
    }
    ADD_FAILURE() << guide << " has no commands with " << marker;
    return "";
}

// The guide's own commands, the service and the clock stood in for; each restore also after an earlier one, whose
// broken folder is still there.
TEST(Installation, BackupAndRestoreAsTheGuideSaysKeepOwnersAndModes) {
    for (const char* guide : {"docs/administration.md", "docs/administration.ja.md"}) {
        const kit::ScratchFolder folder;
        const Path setup = folder / "usr/bin/kuralim-setup";
        RunToEnd(folder, "cmake", {"--install", kit::BuildFolder().Native(), "--prefix", (folder / "usr").Native()});
        const Path school = folder / "srv/kuralim";
        RunToEnd(folder, setup, {"server", school.Native()}, {{"KURALIM_MENU_FOLDER", (folder / "menu").Native()}});
        // A pupil's program, set-uid and set-gid: neither the copy nor what it restores runs it.
        const Path program = school / "share/BBS/sh";
        ASSERT_TRUE(ReplaceFile(program, Sjis("#!/bin/sh\n")));
        if (::geteuid() == 0) {
            // As the package's user would own them.
            RunToEnd(folder, "chown", {"-R", "nobody:nogroup", school.Native()});
        }
        RunToEnd(folder, "chmod", {"6755", program.Native()});
        const std::string before =
            std::regex_replace(Owners(folder, school), std::regex("(\nshare/BBS/sh \\S+) 6755\n"), "$1 644\n");
        ASSERT_THAT(before, testing::HasSubstr(" 644\n")) << before;
        ASSERT_THAT(before,
                    testing::ContainsRegex(::geteuid() == 0 ? "\ndata nobody:nogroup 2770\n" : "\ndata \\S+ 2770\n"));
        ASSERT_TRUE(MakeFolders(folder / "root"));

        // With `mounted`, the school's folder is a mount point, in a namespace of the commands' own.
        const auto run = [&](const std::string& commands, const std::string& stamp, bool mounted = false) {
            std::string local = std::regex_replace(commands, std::regex("/srv/"), (folder / "srv").Native() + "/");
            local = std::regex_replace(local, std::regex("-C /srv"), "-C " + (folder / "srv").Native());
            local = std::regex_replace(local, std::regex("/root/"), (folder / "root").Native() + "/");
            RemoveFile(folder / "service").Ignore();
            const std::string script =
                std::string(mounted ? "mount --bind \"$SCHOOL\" \"$SCHOOL\" || exit\n" : "") +
                "systemctl() { echo \"$*\" >>\"$SERVICE\"; }\n"
                "exportfs() { echo \"exportfs $*\" >>\"$SERVICE\"; }\n"
                // The package's user may be missing here; the commands run as the test's.
                "setpriv() { while [[ $1 == --* ]]; do shift; done; \"$@\"; }\n"
                "date() { if [[ $1 == +%F ]]; then echo 2027-03-31; else echo \"$STAMP\"; fi; }\n" +
                local;
            std::vector<std::string> arguments = {"-c", script};
            if (mounted) {
                arguments.insert(arguments.begin(), {"--mount", "--propagation", "private", "bash"});
            }
            RunToEnd(folder, Path::FromUtf8(mounted ? "unshare" : "bash"), arguments,
                     {{"SERVICE", (folder / "service").Native()}, {"STAMP", stamp}, {"SCHOOL", school.Native()}});
            return Utf8File(folder / "service");
        };
        // No pupil changes the shared folders while their bits are taken: chmod would follow a link swapped in.
        EXPECT_EQ(run(GuideCommands(guide, "tar --create"), ""),
                  "stop kuralim-server\nexportfs -ua\nexportfs -ra\nstart kuralim-server\n");
        ASSERT_TRUE(IsFile(folder / "root/kuralim-2027-03-31.tar.gz")) << guide;
        // It holds every password.
        EXPECT_EQ(RunToEnd(folder, "stat", {"-c", "%a", (folder / "root/kuralim-2027-03-31.tar.gz").Native()}), "600\n")
            << guide;
        EXPECT_THAT(RunToEnd(folder, "tar",
                             {"--list", "--verbose", "--gzip", "--file",
                              (folder / "root/kuralim-2027-03-31.tar.gz").Native(), "kuralim/share/BBS/sh"}),
                    testing::StartsWith("-rw-r--r-- "))
            << guide;
        for (const char* stamp : {"2027-04-01-080000", "2027-04-02-080000", "2027-04-03-080000"}) {
            ASSERT_TRUE(ReplaceFile(school / "share/after-the-backup", Sjis("lost at the restore")));
            EXPECT_EQ(run(GuideCommands(guide, "tar --extract"), stamp), "stop kuralim-server\nstart kuralim-server\n")
                << guide << ", " << stamp;
            EXPECT_EQ(Owners(folder, school), before) << guide << ", " << stamp;
            EXPECT_TRUE(
                IsFile(folder / Path::FromUtf8(std::string("srv/kuralim.broken-") + stamp) / "share/after-the-backup"))
                << guide << ", " << stamp;
        }

        // Where the school's folder is a disk of its own, it cannot be moved; the broken files go aside inside it.
        if (::geteuid() != 0) {
            continue;
        }
        const auto outsideBroken = [&] {
            return std::regex_replace(Owners(folder, school), std::regex("(^|\n)broken-[^\n]*"), "");
        };
        for (const char* stamp : {"2027-04-04-080000", "2027-04-05-080000"}) {
            ASSERT_TRUE(ReplaceFile(school / "share/after-the-backup", Sjis("lost at the restore")));
            EXPECT_EQ(run(GuideCommands(guide, "mkdir -m 700"), stamp, true),
                      "stop kuralim-server\nstart kuralim-server\n")
                << guide << ", " << stamp;
            EXPECT_EQ(outsideBroken(), before) << guide << ", " << stamp;
            EXPECT_TRUE(IsFile(school / Path::FromUtf8(std::string("broken-") + stamp) / "share/after-the-backup"))
                << guide << ", " << stamp;
        }
    }
}

// As an administrator would paste the guide's commands into a terminal, with an editor that makes one change.
TEST(Installation, TheGuidesWayOfEditingASettingsFileKeepsItWholeWithItsOwnerAndMode) {
    const Sjis good = "[System]\r\nSchoolName=わたしたちの学校\r\nSchoolTel=\r\n";
    const Sjis edited = "[System]\r\nSchoolName=わたしたちの学校\r\nSchoolTel=0312345678\r\n";
    // Saved as UTF-8: the first cannot be read as CP932 to its end, the second reads as other CP932 characters.
    const std::string utf8 = "[System]\r\nSchoolName=学校あ\r\nSchoolTel=\r\n";
    const std::string readsAsCp932 = "[System]\r\nSchoolName=学校\r\nSchoolTel=\r\n";
    const std::string neither = "[System]\r\nSchoolName=\x81\r\nSchoolTel=\r\n";
    const struct {
        const char* name;
        std::string before;
        const char* edit;
        std::string after;
    } cases[] = {
        {"a CP932 file", good.Raw(), "s/^SchoolTel=.*/SchoolTel=0312345678/", edited.Raw()},
        {"a character CP932 lacks", good.Raw(), "s/^SchoolTel=.*/SchoolTel=🍎/", good.Raw()},
        {"a UTF-8 file", utf8, "s/^SchoolTel=.*/SchoolTel=0312345678/",
         Sjis("[System]\r\nSchoolName=学校あ\r\nSchoolTel=0312345678\r\n").Raw()},
        {"a UTF-8 file that reads as CP932", readsAsCp932, "s/^SchoolTel=.*/SchoolTel=0312345678/",
         Sjis("[System]\r\nSchoolName=学校\r\nSchoolTel=0312345678\r\n").Raw()},
        {"neither CP932 nor UTF-8", neither, "s/^SchoolTel=.*/SchoolTel=0312345678/", neither},
    };
    for (const char* guide : {"docs/administration.md", "docs/administration.ja.md"}) {
        const std::string block = GuideCommands(guide, "nano /root/NOTESYS.txt");
        for (const auto& each : cases) {
            const kit::ScratchFolder folder;
            const Path programs = folder / "srv/kuralim/programs";
            ASSERT_TRUE(MakeFolders(programs));
            ASSERT_TRUE(MakeFolders(folder / "root"));
            const Path file = programs / "NOTESYS.INI";
            ASSERT_TRUE(ReplaceFile(file, Sjis::FromBytes(each.before)));
            if (::geteuid() == 0) {
                RunToEnd(folder, "chown", {"nobody:nogroup", file.Native()});
            }
            RunToEnd(folder, "chmod", {"0660", file.Native()});
            const std::string owner = RunToEnd(folder, "stat", {"-c", "%U:%G %a", file.Native()});

            std::string commands =
                std::regex_replace(block, std::regex("/srv/kuralim"), (folder / "srv/kuralim").Native());
            commands = std::regex_replace(commands, std::regex("/root/"), (folder / "root").Native() + "/");
            RunToEnd(folder, "bash", {"-c", "nano() { sed -i \"$EDIT\" \"$1\"; }\n" + commands}, {{"EDIT", each.edit}});
            EXPECT_EQ(Utf8File(file), each.after) << guide << ", " << each.name;
            EXPECT_EQ(RunToEnd(folder, "stat", {"-c", "%U:%G %a", file.Native()}), owner) << guide << ", " << each.name;
        }
    }
}

TEST(Installation, DebianPackagesSplitServerAndDesktopAndShipNoSchoolFile) {
    const kit::ScratchFolder folder;
    RunToEnd(folder, "cpack",
             {"--config", (kit::BuildFolder() / "CPackConfig.cmake").Native(), "-B", (folder / "package").Native()});
    std::map<std::string, Path> packages;
    for (const FileInfo& file : ListFiles(folder / "package", "*.deb")) {
        packages[RunToEnd(folder, "dpkg-deb", {"--field", file.path.Native(), "Package"})] = file.path;
    }
    ASSERT_THAT(packages, testing::SizeIs(4));
    const Path server = packages.at("kuralim-server\n");
    const Path desktop = packages.at("kuralim-desktop\n");
    const Path common = packages.at("kuralim-common\n");
    const Path transitional = packages.at("kuralim\n");

    // Libraries are found by dpkg-shlibdeps; plug-ins, fonts and helper programs only by the lists.
    EXPECT_THAT(Related(folder, desktop, "Depends"),
                IsSupersetOf({"kuralim-common", "libc6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6svg6",
                              "libqt6printsupport6"}));
    EXPECT_THAT(Related(folder, desktop, "Depends"), IsSupersetOf(ListedPackages("run")));
    EXPECT_THAT(Related(folder, desktop, "Recommends"), IsSupersetOf(ListedPackages("recommended")));
    EXPECT_THAT(Related(folder, desktop, "Suggests"), IsSupersetOf(ListedPackages("suggested")));
    // The guide's printers come with cups; cups-client alone gives a teacher's PC no queue to print on.
    EXPECT_TRUE(Related(folder, desktop, "Suggests").contains("cups"));
    EXPECT_THAT(Related(folder, common, "Depends"), testing::ElementsAre("adduser"));
    EXPECT_THAT(Related(folder, transitional, "Depends"), testing::ElementsAre("kuralim-desktop", "kuralim-server"));
    // The server needs no desktop.
    const std::set<std::string> serverNeeds = Related(folder, server, "Depends");
    EXPECT_TRUE(serverNeeds.contains("kuralim-common"));
    // The login's proof is libcrypto's HMAC.
    EXPECT_TRUE(serverNeeds.contains("libssl3"));
    // The scheduled exchange trusts a mail server's certificate only by the system's store.
    EXPECT_TRUE(serverNeeds.contains("ca-certificates"));
    for (const std::string& name : serverNeeds) {
        EXPECT_FALSE(name.starts_with("libqt") || name.starts_with("libx") || name.starts_with("libgst") ||
                     name.starts_with("libgl") || name.starts_with("libfontconfig"))
            << name;
    }
    EXPECT_THAT(Related(folder, server, "Recommends"), testing::IsEmpty());

    // Settings live in the school's folder, which kuralim-setup fills, so an upgrade has none of them to replace.
    std::map<std::string, std::set<std::string>> contents;
    for (const auto& [name, package] : packages) {
        for (const std::string& line : Lines(RunToEnd(folder, "dpkg-deb", {"--contents", package.Native()}))) {
            const std::string file = line.substr(line.find(" ./") + 1);
            EXPECT_TRUE(file.starts_with("./usr/") || file == "./") << name << file;
            contents[name].insert(file);
        }
    }
    // kuralim-setup server, run before the desktop programs come, must find the teachers' menu entries to write.
    for (const char* entry : {"KRROSTR", "POSTCFG"}) {
        EXPECT_TRUE(
            contents["kuralim-common\n"].contains(std::string("./usr/lib/kuralim/menu/kuralim-") + entry + ".desktop"))
            << entry;
    }

    // Whatever prefix the build was configured with, the package's unit starts the packaged server.
    RunToEnd(folder, "dpkg-deb", {"--extract", server.Native(), (folder / "server").Native()});
    const std::string unit = Utf8File(folder / "server/usr/lib/systemd/system/kuralim-server.service");
    ASSERT_EQ(ValueOf(unit, "ExecStart"), "/usr/lib/kuralim/KRHOSTD");
    for (const char* program : {"KRHOSTD", "POSTMAN-EXCHANGE"}) {
        const std::string linked = RunToEnd(
            folder, "readelf", {"--dynamic", (folder / "server/usr/lib/kuralim" / Path::FromUtf8(program)).Native()});
        EXPECT_THAT(linked, testing::HasSubstr("libc.so"));
        EXPECT_THAT(linked, testing::Not(testing::HasSubstr("Qt"))) << program;
    }

    RunToEnd(folder, "dpkg-deb", {"--control", server.Native(), (folder / "control").Native()});
    EXPECT_EQ(Utf8File(folder / "control/conffiles"), "");
    for (const char* script : {"postinst", "prerm", "postrm"}) {
        EXPECT_EQ(::access((folder / "control" / Path::FromUtf8(script)).Native().c_str(), X_OK), 0) << script;
    }
    // The changelog's newest entry is this version, so that an upgrade says what it brings.
    const std::string version = RunToEnd(folder, "dpkg-deb", {"--field", server.Native(), "Version"});
    RunToEnd(folder, "dpkg-deb", {"--extract", common.Native(), (folder / "common").Native()});
    EXPECT_THAT(RunToEnd(folder, "zcat", {(folder / "common/usr/share/doc/kuralim-common/changelog.gz").Native()}),
                testing::StartsWith("kuralim (" + version.substr(0, version.size() - 1) + ")"));
}

}  // namespace
}  // namespace kuralim
