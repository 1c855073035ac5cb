#include <unistd.h>

#include <gmock/gmock.h>

#include <regex>
#include <set>
#include <sstream>

#include "base/files.h"
#include "base/process.h"
#include "base/profile.h"
#include "base/socket.h"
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

/// The names of packages-run.txt: what the programs load or start besides their libraries.
std::vector<std::string> RuntimePackages() {
    std::vector<std::string> names;
    for (const std::string& line : Lines(Utf8File(kit::SourceFolder() / "packaging/packages-run.txt"))) {
        if (!line.empty() && line[0] != '#') {
            names.push_back(line);
        }
    }
    return names;
}

TEST(Installation, LaysOutProgramsUnitDesktopEntriesAndDocuments) {
    const kit::ScratchFolder folder;
    RunToEnd(folder, "cmake", {"--install", kit::BuildFolder().Native()}, {{"DESTDIR", (folder / "root").Native()}});
    const std::string prefix = ConfiguredPrefix();
    ASSERT_FALSE(prefix.empty());
    const Path root = folder / Path::FromUtf8("root" + prefix);
    const Path programs = root / "lib/kuralim";

    for (const char* program : {"KRHOSTD", "KRDESK", "KRWRITE", "KRBROWS", "POSTMAN", "POSTCFG", "KRROSTR", "KRPRESS",
                                "KRWEBGEN", "KRWEBSET", "kuralim", "kuralim-setup"}) {
        EXPECT_EQ(::access((programs / Path::FromUtf8(program)).Native().c_str(), X_OK), 0) << program;
    }
    for (const char* command : {"bin/kuralim", "bin/kuralim-setup"}) {
        EXPECT_EQ(::access((root / Path::FromUtf8(command)).Native().c_str(), X_OK), 0) << command;
    }
    // What kuralim-setup copies into a school, and the documents Debian asks for.
    for (const char* file :
         {"lib/kuralim/starter/server/programs/NOTESYS.INI", "lib/kuralim/starter/every_pc/programs/KRDESKCL.INI",
          "lib/kuralim/KRDSMP.BMP", "lib/kuralim/KRDSMP.WAV", "lib/kuralim/site/index.htm",
          "lib/kuralim/libkrbrows_print.so", "share/doc/kuralim/README.md", "share/doc/kuralim/docs/administration.md",
          "share/doc/kuralim/copyright", "share/doc/kuralim/changelog.gz", "share/man/man1/kuralim.1.gz",
          "share/man/man8/kuralim-setup.8.gz"}) {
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

    const std::vector<FileInfo> entries = ListFiles(root / "share/applications", "*.desktop");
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

TEST(Installation, GivesASchoolWhoseTeacherLogsInAndNeverOverwritesIt) {
    const kit::ScratchFolder folder;
    const Path school = folder / "school";
    const Profile system(school / "programs/NOTESYS.INI");
    const kit::ReservedPort port;
    const Path setup = folder / "usr/bin/kuralim-setup";
    RunToEnd(folder, "cmake", {"--install", kit::BuildFolder().Native(), "--prefix", (folder / "usr").Native()});
    const Path unit = folder / "usr/lib/systemd/system/kuralim-server.service";
    EXPECT_EQ(ValueOf(Utf8File(unit), "ExecStart"), (folder / "usr/lib/kuralim/KRHOSTD").Native());
    // systemd only warns of a key it does not know, and ignores it.
    EXPECT_EQ(RunToEnd(folder, "systemd-analyze", {"verify", unit.Native()}), "");
    RunToEnd(folder, setup, {"server", school.Native()});
    for (const char* file : {"programs/KRDESKCL.INI", "programs/KRDSMP.WAV", "programs/COUNTRY.TXT", "www/index.htm",
                             "data/BBS/BBS.INI", "data/DB/DATABASE.INI"}) {
        EXPECT_TRUE(IsFile(school / Path::FromUtf8(file))) << file;
    }

    // As after an upgrade: the school's changes stay, and what is missing comes back.
    ASSERT_TRUE(system.SetInt("Config", "Port", port.Number()));
    ASSERT_TRUE(ReplaceFile(school / "www/index.htm", Sjis("our own page")));
    ASSERT_TRUE(RemoveFile(school / "programs/KRDSMP.WAV"));
    RunToEnd(folder, setup, {"server", school.Native()});
    EXPECT_EQ(system.GetInt("Config", "Port"), port.Number());
    EXPECT_EQ(ReadText(school / "www/index.htm").ValueOr({}), Sjis("our own page"));
    EXPECT_TRUE(IsFile(school / "programs/KRDSMP.WAV"));

    Result<Process> server =
        Process::Start(folder / "usr/bin/kuralim", {"KRHOSTD"},
                       {.environment = {{"KURALIM_HOME", (school / "programs").Native()}}, .killOnDestruction = true});
    ASSERT_TRUE(kit::WaitUntil([&] { return Socket::Connect("127.0.0.1", port.Number()).Ok(); }));
    kit::ProtocolClient teacher(port.Number());
    EXPECT_TRUE(teacher.Login(90901).StartsWith("030"));
    EXPECT_THAT(teacher.AskRecords("203 BBS-LIST"), testing::SizeIs(2));
}

TEST(Installation, DebianPackageDependsOnWhatTheProgramsLoadAndShipsNoSchoolFile) {
    const kit::ScratchFolder folder;
    RunToEnd(folder, "cpack",
             {"--config", (kit::BuildFolder() / "CPackConfig.cmake").Native(), "-B", (folder / "package").Native()});
    const std::vector<FileInfo> packages = ListFiles(folder / "package", "*.deb");
    ASSERT_EQ(packages.size(), 1U);
    const std::string package = packages[0].path.Native();

    std::set<std::string> depends;
    std::istringstream list(RunToEnd(folder, "dpkg-deb", {"--field", package, "Depends"}));
    for (std::string item; std::getline(list, item, ',');) {
        item.erase(0, item.find_first_not_of(" \n"));
        depends.insert(item.substr(0, item.find_first_of(" (\n")));
    }
    // Libraries are found by dpkg-shlibdeps; plug-ins, fonts and helper programs only by the list.
    EXPECT_THAT(depends, IsSupersetOf({"libc6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6svg6",
                                       "libqt6printsupport6", "adduser"}));
    EXPECT_THAT(depends, IsSupersetOf(RuntimePackages()));

    // Settings live in the school's folder, which kuralim-setup fills, so an upgrade has none of them to replace.
    const std::vector<std::string> contents = Lines(RunToEnd(folder, "dpkg-deb", {"--contents", package}));
    std::vector<std::string> outside;
    for (const std::string& line : contents) {
        const std::string name = line.substr(line.find(" ./") + 1);
        if (!name.starts_with("./usr/") && name != "./") {
            outside.push_back(name);
        }
    }
    EXPECT_THAT(outside, testing::IsEmpty());

    // Whatever prefix the build was configured with, the package's unit starts the packaged server.
    RunToEnd(folder, "dpkg-deb", {"--extract", package, (folder / "files").Native()});
    const std::string unit = Utf8File(folder / "files/usr/lib/systemd/system/kuralim-server.service");
    ASSERT_EQ(ValueOf(unit, "ExecStart"), "/usr/lib/kuralim/KRHOSTD");
    EXPECT_EQ(::access((folder / "files/usr/lib/kuralim/KRHOSTD").Native().c_str(), X_OK), 0);

    RunToEnd(folder, "dpkg-deb", {"--control", package, (folder / "control").Native()});
    EXPECT_EQ(Utf8File(folder / "control/conffiles"), "");
    for (const char* script : {"postinst", "prerm", "postrm"}) {
        EXPECT_EQ(::access((folder / "control" / Path::FromUtf8(script)).Native().c_str(), X_OK), 0) << script;
    }
}

}  // namespace
}  // namespace kuralim
