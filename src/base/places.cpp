#include "base/places.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "base/files.h"

namespace kuralim {
namespace {

Path FromEnvironment(const char* variable) {
    const char* value = std::getenv(variable);
    return value ? Path::FromUtf8(value) : Path();
}

Path ExecutableFolder() {
    std::string name(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", name.data(), name.size());
    name.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return Path::FromUtf8(name).Parent();
}

}  // namespace

Path ProgramFolder() {
    const Path home = FromEnvironment("KURALIM_HOME");
    return home.empty() ? ExecutableFolder() : home;
}

Path SiblingProgram(const Path& name) {
    return ExecutableFolder() / (name.HasExtension(".EXE") ? name.Stem() : name.Name());
}

Path TempFolder() {
    if (Path given = FromEnvironment("TEMP"); !given.empty()) {
        return given;
    }
    const Path state = FromEnvironment("XDG_STATE_HOME");
    Path folder = (state.empty() ? FromEnvironment("HOME") / ".local/state" : state) / "kuralim";
    if (!IsFolder(folder) && MakeFolders(folder.Parent())) {
        ::mkdir(folder.Native().c_str(), 0700);
    }
    return folder;
}

Path DriveFolder(char letter) {
    const Path name = Sjis::Repeat(letter, 1).Upper();
    const Path mapped = TempFolder() / "drives" / name;
    return !mapped.Drive() && Exists(mapped) ? mapped : ProgramFolder() / "drives" / name;
}

}  // namespace kuralim
