#include "base/places.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

#include "base/descriptor.h"
#include "base/files.h"
#include "base/format.h"
#include "base/native.h"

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

/// Where this user's own folder of the programs' state is, whether it exists or not.
Path StatePlace() {
    const Path state = FromEnvironment("XDG_STATE_HOME");
    return (state.empty() ? FromEnvironment("HOME") / ".local/state" : state) / "kuralim";
}

/// StatePlace, made for him alone when missing.
Path StateFolder() {
    Path folder = StatePlace();
    if (!IsFolder(folder) && MakeFolders(folder.Parent())) {
        ::mkdir(folder.Native().c_str(), 0700);
    }
    return folder;
}

/// `name` as the system reads it, with "/" doubled or ending it and "." left out; ".." is kept.
std::string AsTheSystemReads(std::string_view name) {
    std::string tidy = name.starts_with('/') ? "/" : "";
    for (std::size_t start = 0; start < name.size();) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        if (const std::string_view step = name.substr(start, end - start); !step.empty() && step != ".") {
            tidy.append(tidy.empty() || tidy.ends_with('/') ? "" : "/").append(step);
        }
        start = end + 1;
    }
    return tidy.empty() ? "." : tidy;
}

/// Whether everything in the folder open as `folder` is this user's own.
bool HoldsOnlyOwn(int folder) {
    const Result<std::vector<std::string>> names = native::ListNames(Format("/proc/self/fd/%d/", folder).Utf8());
    return names && std::ranges::all_of(*names, [&](const std::string& leaf) {
               struct stat about {};
               return ::fstatat(folder, leaf.c_str(), &about, AT_SYMLINK_NOFOLLOW) == 0 && about.st_uid == ::geteuid();
           });
}

bool HasGoUp(std::string_view name) {
    return name == ".." || name.starts_with("../") || name.ends_with("/..") || name.find("/../") != name.npos;
}

}  // namespace

bool TakeOwnFolder(const Path& folder, bool make) {
    const std::string name = folder.Native();
    if (make) {
        ::mkdir(name.c_str(), 0700);
    }
    const Descriptor opened(::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat about {};
    if (!opened.IsOpen() || ::fstat(opened.Number(), &about) != 0 || about.st_uid != ::geteuid()) {
        return false;
    }
    // One that an older version made readable, or the umask did: one that made it writable too, as 002 does, is his
    // only if nothing in it is another's, which is known once it is closed, so that nobody can add to it.
    const bool othersWrite = (about.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if ((about.st_mode & (S_IRWXG | S_IRWXO)) == 0) {
        return true;
    }
    if (::fchmod(opened.Number(), S_IRWXU) != 0) {
        return !othersWrite;  // a disk without modes
    }
    if (othersWrite && !HoldsOnlyOwn(opened.Number())) {
        ::fchmod(opened.Number(), about.st_mode & 07777);
        return false;
    }
    return true;
}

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
    return StateFolder();
}

bool IsInTempFolder(const std::string& name) {
    // Not TempFolder, which makes what is missing and so asks this again; as spelt, for this is asked at every open.
    const Path given = FromEnvironment("TEMP");
    std::string spelt = (given.empty() ? StatePlace() : given).Utf8();
    std::replace(spelt.begin(), spelt.end(), '\\', '/');
    const std::string temp = AsTheSystemReads(spelt);
    const std::string folder = AsTheSystemReads(native::FolderOf(name));
    if (spelt.empty()) {
        return false;
    }
    if (folder == temp) {
        return true;
    }
    // A TEMP spelt in another case than on the disk is respelt in the names made from it. Its spelling on the disk is
    // looked for once, not at every open: that can take a listing of the folder above it.
    if (folder.size() == temp.size() && ::strncasecmp(folder.c_str(), temp.c_str(), temp.size()) == 0) {
        thread_local std::pair<std::string, std::string> respelt;  // TEMP as given, and as on the disk
        if (respelt.first != temp || respelt.second != folder) {
            respelt = {temp, AsTheSystemReads(Path::FromUtf8(temp).Native())};
        }
        return folder == respelt.second;
    }
    // Where a ".." leads depends on the links before it, so only the disk can tell.
    struct stat about {};
    struct stat tempAbout {};
    return HasGoUp(folder) && ::stat(folder.c_str(), &about) == 0 && ::stat(temp.c_str(), &tempAbout) == 0 &&
           about.st_dev == tempAbout.st_dev && about.st_ino == tempAbout.st_ino;
}

Path OwnTempFolder(const Sjis& name, bool make) {
    const Path temp = TempFolder();
    if (const Path shared = temp / Path(name); TakeOwnFolder(shared, make)) {
        return shared;
    }
    // Known by the TEMP folder itself, however it is spelt, so that every program of this PC finds the same one.
    struct stat about {};
    if (::stat(temp.Native().c_str(), &about) != 0) {
        return {};
    }
    const Path own = StateFolder() / Path(Format("%s-%llx-%llx", name, static_cast<unsigned long long>(about.st_dev),
                                                 static_cast<unsigned long long>(about.st_ino)));
    return TakeOwnFolder(own, make) ? own : Path();
}

Path DriveFolder(char letter) {
    const Path name = Sjis::Repeat(letter, 1).Upper();
    const Path drives = OwnTempFolder("drives", false);
    const Path mapped = drives.empty() ? Path() : drives / name;
    return !mapped.empty() && !mapped.Drive() && Exists(mapped) ? mapped : ProgramFolder() / "drives" / name;
}

}  // namespace kuralim
