#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/descriptor.h"
#include "base/path.h"
#include "base/result.h"

namespace kuralim {

struct ProcessOptions {
    /// Added to this process's environment.
    std::map<std::string, std::string> environment;
    /// Receives standard output and standard error when given.
    Path output;
    /// For helpers that must not outlive their use: the child and its own children are killed with the object.
    bool killOnDestruction = false;
    /// The child's working directory when given.
    Path folder = {};
    /// For a child that is spoken to through pipes: it reads its standard input from this descriptor in place of
    /// nothing, and writes its standard output to that one, so that `output` then takes standard error alone.
    int input = -1;
    int answers = -1;
};

/// A started program. Dropping the object lets it run on; it is reaped when it ends, or, where no thread could start
/// to wait for it, at a later start or drop.
class Process {
public:
    /// Never goes through a shell. A program without a folder is looked for on PATH. Arguments are UTF-8; pass a file
    /// as Path::Native().
    static Result<Process> Start(const Path& program, const std::vector<std::string>& arguments = {},
                                 const ProcessOptions& options = {});
    /// Only for a command line that an administrator configured for the command interpreter.
    static Result<Process> StartShellCommand(const Sjis& commandLine, const ProcessOptions& options = {});

    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    ~Process();

    int Id() const { return m_id; }
    /// Becomes readable when the program has ended, for event loops.
    int ExitNotifier() const { return m_handle.Number(); }
    bool IsRunning() { return !WaitFor({}); }
    /// The exit code, or 128 plus the signal that ended it.
    int Wait();
    std::optional<int> WaitFor(std::chrono::milliseconds limit);
    /// SIGTERM.
    void Terminate();
    /// SIGKILL.
    void Kill();

private:
    Process(int id, bool killOnDestruction);
    void Signal(int signal);
    void Release();

    int m_id = 0;
    Descriptor m_handle;
    bool m_killOnDestruction = false;
    std::optional<int> m_exitCode;
};

/// Splits a configured command line at blanks; double quotes keep a word together. Gives UTF-8.
std::vector<std::string> SplitCommandLine(const Sjis& commandLine);

}  // namespace kuralim
