#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "base/path.h"

namespace kuralim::kit {

Path SourceFolder();
Path BuildFolder();
/// A program of this build, such as "KRHOSTD".
Path BuiltProgram(const Sjis& name);

/// A new empty folder, removed with all it holds. Its name is short enough to hold local sockets.
class ScratchFolder {
public:
    ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();

    const Path& Root() const { return m_root; }
    Path operator/(const Path& below) const { return m_root / below; }
    /// Makes a file, and the folders above it.
    Path Put(const Path& below, ByteView contents) const;
    Path Put(const Path& below, const Sjis& text) const { return Put(below, text.View()); }

private:
    Path m_root;
};

/// Makes `path` a folder that all may write, with what is in it already, another user's, as only root can: false for
/// anyone else, for whom a folder of his own that all may write stands in for none.
bool GiveToAnotherUser(const Path& path);

/// Puts at `place` what another user who may write TEMP would have made there first: a link to his folder `his`, or a
/// folder of his that all may write. Gives the folder into which nothing must go, or none where only root could make
/// it.
std::optional<Path> TakePlaceAsAnotherUser(const Path& place, const Path& his, bool asLink);

/// Sets an environment variable for its own lifetime.
class ScopedVariable {
public:
    ScopedVariable(std::string name, const std::string& value);
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable();

private:
    std::string m_name;
    std::optional<std::string> m_before;
};

/// A font configuration that reads the machine's fonts and caches but writes the caches it makes anew into `folder`:
/// a program that a test runs short of memory finds no fonts and would write empty caches over the machine's, for the
/// rest of the tests and every later program of the machine.
Path FontsOfItsOwn(const ScratchFolder& folder);

/// The folder that a test program's run makes all its folders in: TMPDIR while it lives, for the program and all it
/// starts. Held as a static of the program's main, it goes after what tests keep for the whole run, and also at the
/// exit() that ends a run of the program of its own; what a child that ends without its destructors leaves goes with
/// its parent's.
class RunFolder {
public:
    RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    ~RunFolder();

private:
    const pid_t m_maker;
    const Path m_root;
    ScopedVariable m_inside;
};

/// Makes this process a PC of its own: TempFolder() and ProgramFolder() are new empty folders while it lives, and so is
/// the user's own state folder; its font caches are its own too. Every test program runs inside one; a fixture that
/// needs them empty holds another.
class TestPc {
public:
    const ScratchFolder temp;
    const ScratchFolder home;
    const ScratchFolder state;
    const ScratchFolder fonts;

private:
    ScopedVariable m_temp{"TEMP", temp.Root().Utf8()};
    ScopedVariable m_home{"KURALIM_HOME", home.Root().Utf8()};
    ScopedVariable m_state{"XDG_STATE_HOME", state.Root().Utf8()};
    ScopedVariable m_fonts{"FONTCONFIG_FILE", FontsOfItsOwn(fonts).Utf8()};
};

}  // namespace kuralim::kit
