#include "kit/school.h"

#include <stdexcept>

#include "base/files.h"
#include "formats/password.h"
#include "kit/waiting.h"

namespace kuralim::kit {
namespace {

void Check(bool condition, const std::string& failure) {
    if (!condition) {
        throw std::runtime_error(failure);
    }
}

}  // namespace

School::School() : SchoolLayout(ScratchFolder::Root()) {
    Check(Create(Port()).Ok(), "cannot lay out a school");
}

void School::SetSystem(const Sjis& section, const Sjis& key, const Sjis& value) const {
    Check(System().Set(section, key, value).Ok(), "cannot write NOTESYS.INI");
}

void School::SetPassword(std::int32_t classNumber, const Sjis& password) const {
    const Path home = HomeFolder(classNumber);
    Check(MakeFolders(home) && Profile(home / "PASSWORD.TXT").Set("Config", "PassWord", EncodePassword(password)),
          "cannot write PASSWORD.TXT");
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
    Result<Process> server =
        Process::Start(BuiltProgram("KRHOSTD"), {}, {Environment("server"), Root() / "server.out", true});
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
    m_server->Terminate();
    const std::optional<int> exitCode = m_server->WaitFor(kPatience);
    Check(exitCode.has_value(), "KRHOSTD did not stop");
    return *exitCode;
}

void School::KillServer() {
    m_server->Kill();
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

}  // namespace kuralim::kit
