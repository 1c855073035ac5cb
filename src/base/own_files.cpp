#include "base/own_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <optional>

#include "base/files.h"
#include "base/format.h"
#include "base/native.h"

namespace kuralim {
namespace {

constexpr char kOwnerMark = '~';

std::atomic<int> filesMade = 0;

bool IsNumber(std::string_view text) {
    return !text.empty() && text.size() <= 9 && text[0] != '0' &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
}

/// The process that a name of OwnFile's shows: "PREFIX~PROCESS-NUMBER.EXT", the extension being optional.
std::optional<pid_t> OwnerOf(std::string_view name) {
    const std::size_t mark = name.rfind(kOwnerMark);
    if (mark == std::string_view::npos || mark == 0) {
        return std::nullopt;
    }
    std::string_view rest = name.substr(mark + 1);
    rest = rest.substr(0, rest.find('.'));
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || !IsNumber(rest.substr(0, dash)) || !IsNumber(rest.substr(dash + 1))) {
        return std::nullopt;
    }
    return static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
}

/// Whether something still listens at the socket `path`, as a program in another process namespace that shares the
/// folder does, whose number means nothing here.
bool IsListenedAt(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return true;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const Descriptor probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    return !probe.IsOpen() ||
           ::connect(probe.Number(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
           errno != ECONNREFUSED;
}

}  // namespace

Sjis OwnFile::NameOf(const Sjis& prefix, int process, int made, const Sjis& extension) {
    return Format("%s%c%d-%d%s", prefix, kOwnerMark, process, made, extension);
}

Result<OwnFile> OwnFile::Make(const Path& folder, const Sjis& prefix, const Sjis& extension) {
    for (;;) {
        const Path path = folder / NameOf(prefix, ::getpid(), ++filesMade, extension);
        std::string native = path.Native();
        Descriptor file(::open(native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!file.IsOpen()) {
            // One that a run of the same number left behind in another process namespace.
            if (errno == EEXIST) {
                continue;
            }
            return Status::LastError();
        }
        // Not every disk has locks; the process number then speaks alone.
        ::flock(file.Number(), LOCK_EX | LOCK_NB);
        return OwnFile(path.Known(), std::move(native), std::move(file));
    }
}

OwnFile& OwnFile::operator=(OwnFile&& other) noexcept {
    if (this != &other) {
        Remove();
        m_path = std::move(other.m_path);
        m_native = std::move(other.m_native);
        m_lock = std::move(other.m_lock);
        other.m_path = Path();
    }
    return *this;
}

OwnFile::~OwnFile() {
    Remove();
}

void OwnFile::Remove() {
    // Before the lock goes, so that no other run takes the name for a leftover meanwhile.
    if (!m_native.empty() && m_lock.IsOpen()) {
        ::unlink(m_native.c_str());
    }
    m_lock.Close();
}

void RemoveLeftFiles(const Path& folder, const char* inner) {
    Descriptor place(::open(folder.Native().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Within a TEMP that users share another may have put a link in the inner folder's place, to a folder elsewhere.
    if (place.IsOpen() && inner != nullptr) {
        place = Descriptor(::openat(place.Number(), inner, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    if (!place.IsOpen()) {
        return;
    }
    // Every step goes through the folder opened here, so that nothing swapped in for it later is touched.
    const int at = place.Number();
    const std::string through = Format("/proc/self/fd/%d/", at).Utf8();
    // Not ListFiles, which leaves out the temporaries of files being replaced.
    const Result<std::vector<std::string>> names = native::ListNames(through);
    if (!names) {
        return;
    }
    for (const std::string& leaf : *names) {
        const std::optional<pid_t> owner = OwnerOf(leaf);
        if (!owner || *owner == ::getpid() || ::kill(*owner, 0) == 0 || errno != ESRCH) {
            continue;
        }
        struct stat about {};
        // A socket named so, which cannot be opened, is left when nobody listens at it.
        if (::fstatat(at, leaf.c_str(), &about, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(about.st_mode)) {
            if (about.st_uid == ::geteuid() && !IsListenedAt(through + leaf)) {
                ::unlinkat(at, leaf.c_str(), 0);
            }
            continue;
        }
        const Descriptor file(::openat(at, leaf.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
        // Never what another user placed there, nor a file that a run in another process namespace holds.
        if (file.IsOpen() && ::fstat(file.Number(), &about) == 0 && S_ISREG(about.st_mode) &&
            about.st_uid == ::geteuid() && (::flock(file.Number(), LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK)) {
            ::unlinkat(at, leaf.c_str(), 0);
        }
    }
}

}  // namespace kuralim
