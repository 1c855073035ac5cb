#include "kit/places.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "base/bytes.h"
#include "base/files.h"

namespace kuralim::kit {

Path SourceFolder() {
    return KURALIM_SOURCE_DIR;
}

Path BuildFolder() {
    return KURALIM_BINARY_DIR;
}

Path BuiltProgram(const Sjis& name) {
    return BuildFolder() / "bin" / name;
}

namespace {

Path NewFolder() {
    const char* parent = std::getenv("TMPDIR");
    std::string name = std::string(parent ? parent : "/tmp") + "/kuralim-XXXXXX";
    if (!mkdtemp(name.data())) {
        throw std::runtime_error("cannot make " + name);
    }
    return Path::FromUtf8(name);
}

}  // namespace

bool GiveToAnotherUser(const Path& path) {
    constexpr uid_t kNobody = 65534;
    const std::string name = path.Native();
    struct stat about {};
    if (::geteuid() != 0 || ::lstat(name.c_str(), &about) != 0 || ::lchown(name.c_str(), kNobody, kNobody) != 0) {
        return false;
    }
    if (!S_ISDIR(about.st_mode)) {
        return true;
    }
    const std::vector<FileInfo> inside = ListFolder(path).ValueOr({});
    return ::chmod(name.c_str(), 0777) == 0 &&
           std::ranges::all_of(inside, [](const FileInfo& entry) { return GiveToAnotherUser(entry.path); });
}

std::optional<Path> TakePlaceAsAnotherUser(const Path& place, const Path& his, bool asLink) {
    const std::string name = place.Native();
    if (asLink ? ::symlink(his.Native().c_str(), name.c_str()) != 0 : ::mkdir(name.c_str(), 0700) != 0) {
        throw std::runtime_error("cannot make " + name);
    }
    if (asLink) {
        return his;
    }
    return GiveToAnotherUser(place) ? std::optional(place) : std::nullopt;
}

ScratchFolder::ScratchFolder() : m_root(NewFolder()) {}

ScratchFolder::~ScratchFolder() {
    RemoveTree(m_root).Ignore();
}

Path ScratchFolder::Put(const Path& below, ByteView contents) const {
    const Path path = m_root / below;
    if (!MakeFolders(path.Parent()) || !ReplaceFile(path, contents)) {
        throw std::runtime_error("cannot write " + path.Utf8());
    }
    return path;
}

Path FontsOfItsOwn(const ScratchFolder& folder) {
    // Fontconfig writes into the first folder of caches that it may write, and reads from each.
    const char* before = std::getenv("FONTCONFIG_FILE");
    const std::string machine = before != nullptr ? before : "/etc/fonts/fonts.conf";
    const std::string configuration = "<?xml version=\"1.0\"?>\n<fontconfig>\n  <cachedir>" +
                                      (folder / Path::FromUtf8("cache")).Native() + "</cachedir>\n  <include>" +
                                      machine + "</include>\n</fontconfig>\n";
    return folder.Put(Path::FromUtf8("fonts.conf"), AsBytes(configuration));
}

RunFolder::RunFolder() : m_maker(::getpid()), m_root(NewFolder()), m_inside("TMPDIR", m_root.Utf8()) {
    // A confined server, running as another user, must still reach a school made in here.
    if (::chmod(m_root.Native().c_str(), 0711) != 0) {
        throw std::runtime_error("cannot open " + m_root.Utf8());
    }
}

RunFolder::~RunFolder() {
    // The exit() of a child forked from the program leaves the folder to its parent. Not RemoveTree: at exit, what
    // it relies on may have gone already.
    if (::getpid() == m_maker) {
        std::error_code ignored;
        std::filesystem::remove_all(m_root.Native(), ignored);
    }
}

ScopedVariable::ScopedVariable(std::string name, const std::string& value) : m_name(std::move(name)) {
    if (const char* before = std::getenv(m_name.c_str())) {
        m_before = before;
    }
    setenv(m_name.c_str(), value.c_str(), 1);
}

ScopedVariable::~ScopedVariable() {
    if (m_before) {
        setenv(m_name.c_str(), m_before->c_str(), 1);
    } else {
        unsetenv(m_name.c_str());
    }
}

}  // namespace kuralim::kit
