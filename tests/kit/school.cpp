#include "kit/school.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "base/files.h"
#include "formats/password.h"
#include "formats/password_file.h"
#include "kit/waiting.h"

namespace kuralim::kit {
namespace {

void Check(bool condition, const std::string& failure) {
    if (!condition) {
        throw std::runtime_error(failure);
    }
}

/// How the installed unit runs the server, read from the [Service] section of the unit file in KURALIM_TEST_UNIT.
struct Confinement {
    std::string program;
    std::string group;
    std::vector<std::string> settings;
};

const std::optional<Confinement>& UnitConfinement() {
    static const std::optional<Confinement> confinement = []() -> std::optional<Confinement> {
        const char* unit = std::getenv("KURALIM_TEST_UNIT");
        if (!unit || !*unit) {
            return std::nullopt;
        }
        std::ifstream file(unit);
        Check(file.good(), std::string("cannot read ") + unit);
        Confinement found;
        bool inService = false;
        for (std::string line; std::getline(file, line);) {
            const std::size_t equals = line.find('=');
            if (line.starts_with('[')) {
                inService = line == "[Service]";
            } else if (inService && !line.starts_with('#') && equals != std::string::npos) {
                const std::string key = line.substr(0, equals);
                const std::string value = line.substr(equals + 1);
                if (key == "ExecStart") {
                    found.program = value;
                } else if (key != "Environment" && key != "Restart") {
                    // The kit gives the school's own environment, and a test that kills the server means it to stay
                    // down.
                    found.group = key == "Group" ? value : found.group;
                    found.settings.push_back(line);
                }
            }
        }
        Check(!found.program.empty() && !found.group.empty(), std::string(unit) + " has no ExecStart or Group");
        return found;
    }();
    return confinement;
}

/// The unit hides these from the server, and systemd-run gives them as they are.
bool Hidden(const std::string& folder) {
    for (const char* hidden : {"/tmp/", "/var/tmp/", "/home/", "/root/", "/run/user/"}) {
        if ((folder + "/").starts_with(hidden)) {
            return true;
        }
    }
    return false;
}

}  // namespace

School::School() : SchoolLayout(ScratchFolder::Root()) {
    if (const std::optional<Confinement>& confinement = UnitConfinement()) {
        // The server runs as the unit's user: like the installed school, the folder belongs to its group, and what
        // the test writes stays writable for it.
        const std::string root = Root().Native();
        Check(!Hidden(root), "the confined server cannot see " + root + ": set TMPDIR to a folder outside it");
        const ::group* group = ::getgrnam(confinement->group.c_str());
        Check(group && ::chown(root.c_str(), static_cast<uid_t>(-1), group->gr_gid) == 0 &&
                  ::chmod(root.c_str(), 02775) == 0,
              "cannot give " + root + " to group " + confinement->group);
        ::umask(002);
    }
    Check(Create(Port()).Ok(), "cannot lay out a school");
}

School::~School() {
    if (!m_unit.empty() && m_server->IsRunning() && Tell({"kill", "--signal=SIGKILL"})) {
        m_server->WaitFor(kPatience);
    }
}

bool School::Tell(const std::vector<std::string>& arguments) const {
    std::vector<std::string> words = arguments;
    words.push_back(m_unit);
    Result<Process> systemctl = Process::Start("systemctl", words, {.output = Root() / "systemctl.out"});
    return systemctl.Ok() && systemctl->Wait() == 0;
}

void School::SetSystem(const Sjis& section, const Sjis& key, const Sjis& value) const {
    Check(System().Set(section, key, value).Ok(), "cannot write NOTESYS.INI");
}

void School::SetPassword(std::int32_t classNumber, const Sjis& password) const {
    Check(WriteStoredPassword(HomeFolder(classNumber), EncodePassword(password)).Ok(), "cannot write PASSWORD.TXT");
}

void School::SpellSharedFoldersThroughLinks() const {
    const auto aliased = [&](const Path& folder) {
        const Path alias = Root() / "aliases" / folder.Leaf();
        Check(MakeFolders(alias.Parent()) && MakeLink(alias, folder), "cannot link to " + folder.Utf8());
        return Path::FromUtf8(alias.Parent().Utf8() + "//./" + folder.Leaf().Utf8() + "/");
    };
    const Path network = aliased(NetworkPath());
    const Path notes = aliased(NoteDataPath());
    const Path everyone = aliased(ObjectLibPath());
    SetSystem("System", "NetworkPath", network.Text());
    SetSystem("System", "NoteDataPath", notes.Text());
    Check(Client().Set("Config", "NetworkPath", network.Text()) &&
              Client().Set("Config", "NoteDataPath", notes.Text()) &&
              Client().Set("Editer", "ObjectLibPath", everyone.Text()),
          "cannot write KRDESKCL.INI");
}

std::function<void()> School::SharedFoldersComeLater() const {
    const std::vector<Path> folders = {NetworkPath(), NoteDataPath(), ObjectLibPath()};
    const auto aside = [](const Path& folder) { return Path::FromUtf8(folder.Utf8() + ".late"); };
    const auto capitals = [](const Path& folder) {
        std::string leaf = folder.Leaf().Utf8();
        std::transform(leaf.begin(), leaf.end(), leaf.begin(), [](unsigned char c) { return std::toupper(c); });
        return folder.Parent() / Path::FromUtf8(leaf);
    };
    for (const Path& folder : folders) {
        Check(RenameAsSpelt(folder, aside(folder)).Ok(), "cannot move " + folder.Utf8() + " aside");
    }
    SetSystem("System", "NetworkPath", capitals(NetworkPath()).Text());
    SetSystem("System", "NoteDataPath", capitals(NoteDataPath()).Text());
    Check(Client().Set("Config", "NetworkPath", capitals(NetworkPath()).Text()) &&
              Client().Set("Config", "NoteDataPath", capitals(NoteDataPath()).Text()) &&
              Client().Set("Editer", "ObjectLibPath", capitals(ObjectLibPath()).Text()),
          "cannot write KRDESKCL.INI");
    return [folders, aside] {
        for (const Path& folder : folders) {
            Check(RenameAsSpelt(aside(folder), folder).Ok(), "cannot bring " + folder.Utf8() + " back");
        }
    };
}

Path School::Put(const Path& file, ByteView contents) const {
    Check(MakeFolders(file.Parent()) && ReplaceFile(file, contents), "cannot write " + file.Utf8());
    return file;
}

std::map<std::string, std::string> School::Environment(const Sjis& pc) const {
    const Path temp = Root() / pc;
    Check(MakeFolders(temp).Ok(), "cannot make " + temp.Utf8());
    return {{"KURALIM_HOME", Programs().Native()}, {"TEMP", temp.Native()}};
}

Process& School::LaunchServer() {
    const std::optional<Confinement>& confinement = UnitConfinement();
    const std::map<std::string, std::string> environment = Environment("server");
    const Path output = Root() / "server.out";
    Result<Process> server = [&] {
        if (!confinement) {
            return Process::Start(BuiltProgram("KRHOSTD"), {}, {environment, output, true});
        }
        static int launches = 0;
        m_unit = "kuralim-test-" + std::to_string(::getpid()) + "-" + std::to_string(++launches) + ".service";
        std::vector<std::string> arguments = {"--quiet", "--wait", "--pipe", "--collect", "--unit=" + m_unit};
        for (const std::string& setting : confinement->settings) {
            arguments.push_back("--property=" + setting);
        }
        arguments.push_back("--property=ReadWritePaths=" + Root().Native());
        for (const auto& [name, value] : environment) {
            arguments.push_back("--setenv=" + name + "=" + value);
        }
        arguments.push_back(confinement->program);
        return Process::Start("systemd-run", arguments, {.output = output, .killOnDestruction = true});
    }();
    Check(server.Ok(), "cannot start KRHOSTD");
    m_server = std::move(*server);
    return *m_server;
}

void School::StartServer() {
    Process& server = LaunchServer();
    const bool settled = WaitUntil([&] { return !server.IsRunning() || Socket::Connect("127.0.0.1", Port()).Ok(); });
    Check(settled && server.IsRunning(), "KRHOSTD did not come up: " + ServerOutput());
    Connect().Settle();
}

int School::StopServer() {
    if (m_unit.empty()) {
        m_server->Terminate();
    } else {
        Check(Tell({"stop", "--no-block"}), "systemctl cannot stop " + m_unit);
    }
    const std::optional<int> exitCode = m_server->WaitFor(kPatience);
    Check(exitCode.has_value(), "KRHOSTD did not stop");
    return *exitCode;
}

void School::KillServer() {
    if (m_unit.empty()) {
        m_server->Kill();
    } else {
        Check(Tell({"kill", "--signal=SIGKILL"}), "systemctl cannot kill " + m_unit);
    }
    m_server->Wait();
}

std::string School::ServerOutput() const {
    return ReadText(Root() / "server.out").ValueOr({}).Raw();
}

Sjis School::EventLog() const {
    Sjis text;
    for (const FileInfo& file : ListFiles(LogDir(), "????????.LOG")) {
        text += ReadText(file.path).ValueOr({});
    }
    return text;
}

ProtocolClient School::Login(std::int32_t classNumber) const {
    ProtocolClient client = Connect();
    client.Login(classNumber);
    return client;
}

ProtocolClient School::Login(std::int32_t classNumber, const Sjis& password) const {
    ProtocolClient client = Connect();
    client.Login(classNumber, password);
    return client;
}

}  // namespace kuralim::kit
