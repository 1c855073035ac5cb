#include "base/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <new>
#include <system_error>
#include <thread>

#include "base/native.h"

namespace kuralim {
namespace {

constexpr int kSignalExitBase = 128;

std::vector<char*> PointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size());
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& additions) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        if (const std::string variable = *entry; !additions.contains(variable.substr(0, variable.find('=')))) {
            variables.push_back(variable);
        }
    }
    for (const auto& [name, value] : additions) {
        variables.push_back(name + "=" + value);
    }
    return variables;
}

struct SpawnSettings {
    explicit SpawnSettings(const ProcessOptions& options) {
        posix_spawn_file_actions_init(&files);
        if (options.input >= 0) {
            posix_spawn_file_actions_adddup2(&files, options.input, STDIN_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        }
        if (!options.output.empty()) {
            posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, options.output.Native().c_str(),
                                             O_WRONLY | O_CREAT | O_APPEND, 0666);
            posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
        }
        if (options.answers >= 0) {
            posix_spawn_file_actions_adddup2(&files, options.answers, STDOUT_FILENO);
        }
        if (!options.folder.empty()) {
            posix_spawn_file_actions_addchdir_np(&files, options.folder.Native().c_str());
        }
        posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);

        // The server blocks and ignores signals that its children must still get.
        sigset_t signals;
        posix_spawnattr_init(&attributes);
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes, &signals);
        sigfillset(&signals);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                                  (options.killOnDestruction ? POSIX_SPAWN_SETPGROUP : 0));
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;
    ~SpawnSettings() {
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);
    }

    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
};

int Reap(int id) {
    int status = 0;
    if (native::Retry([&] { return ::waitpid(id, &status, 0); }) < 0) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : kSignalExitBase + WTERMSIG(status);
}

// Children let run on where no thread could start to reap them; each later start or drop reaps those that ended. A
// table without allocations, as it is filled in a destructor. Where it is full, a child is reaped as the program ends.
std::array<std::atomic<pid_t>, 64> g_leftChildren{};

void LeaveChild(pid_t id) {
    for (std::atomic<pid_t>& slot : g_leftChildren) {
        if (pid_t empty = 0; slot.compare_exchange_strong(empty, id)) {
            return;
        }
    }
}

void ReapLeftChildren() {
    for (std::atomic<pid_t>& slot : g_leftChildren) {
        if (pid_t id = slot.load(); id != 0 && ::waitpid(id, nullptr, WNOHANG) != 0) {
            slot.compare_exchange_strong(id, 0);
        }
    }
}

}  // namespace

Result<Process> Process::Start(const Path& program, const std::vector<std::string>& arguments,
                               const ProcessOptions& options) {
    std::vector<std::string> words = {program.Parent().empty() ? program.Utf8() : program.Native()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    ReapLeftChildren();
    std::vector<std::string> environment = EnvironmentWith(options.environment);
    const SpawnSettings settings(options);
    pid_t id = 0;
    const int error = ::posix_spawnp(&id, words[0].c_str(), &settings.files, &settings.attributes,
                                     PointersTo(words).data(), PointersTo(environment).data());
    return error == 0 ? Result(Process(id, options.killOnDestruction)) : Status::Error(error);
}

Result<Process> Process::StartShellCommand(const Sjis& commandLine, const ProcessOptions& options) {
    return Start("/bin/sh", {"-c", commandLine.Utf8()}, options);
}

Process::Process(int id, bool killOnDestruction)
    : m_id(id), m_handle(static_cast<int>(::syscall(SYS_pidfd_open, id, 0))), m_killOnDestruction(killOnDestruction) {}

Process::Process(Process&& other) noexcept {
    *this = std::move(other);
}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        Release();
        m_id = std::exchange(other.m_id, 0);
        m_handle = std::move(other.m_handle);
        m_killOnDestruction = other.m_killOnDestruction;
        m_exitCode = other.m_exitCode;
    }
    return *this;
}

Process::~Process() {
    Release();
}

void Process::Release() {
    if (m_id == 0) {
        return;
    }
    if (m_killOnDestruction) {
        // A group's number stays taken while it has a member, so this also finds what an ended child left running.
        ::kill(-m_id, SIGKILL);
        Wait();
    } else if (IsRunning()) {
        try {
            std::thread(Reap, m_id).detach();
        } catch (const std::system_error&) {
            // A destructor cannot wait for a child that runs on: it is reaped later, never waited for here.
            LeaveChild(m_id);
        } catch (const std::bad_alloc&) {
            // So where the thread finds no memory for what it is given.
            LeaveChild(m_id);
        }
    }
    ReapLeftChildren();
}

int Process::Wait() {
    if (!m_exitCode) {
        m_exitCode = Reap(m_id);
    }
    return *m_exitCode;
}

std::optional<int> Process::WaitFor(std::chrono::milliseconds limit) {
    if (!m_exitCode && native::WaitFor(m_handle.Number(), POLLIN, limit)) {
        Wait();
    }
    return m_exitCode;
}

void Process::Terminate() {
    Signal(SIGTERM);
}

void Process::Kill() {
    Signal(SIGKILL);
}

void Process::Signal(int signal) {
    if (m_id != 0 && !m_exitCode) {
        ::kill(m_id, signal);
    }
}

std::vector<std::string> SplitCommandLine(const Sjis& commandLine) {
    std::vector<std::string> words;
    bool inWord = false;
    bool quoted = false;
    for (const char byte : commandLine.Utf8()) {
        if (!quoted && (byte == ' ' || byte == '\t')) {
            inWord = false;
            continue;
        }
        if (!std::exchange(inWord, true)) {
            words.emplace_back();
        }
        if (byte == '"') {
            quoted = !quoted;
        } else {
            words.back() += byte;
        }
    }
    return words;
}

}  // namespace kuralim
