#include "base/beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/native.h"

namespace kuralim {
namespace {

using native::Retry;

// O_NONBLOCK keeps a FIFO from holding us until a writer comes; O_NOCTTY a terminal from becoming ours.
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

int OpenByKernel(int root, const std::string& below, int flags) {
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    // glibc has no wrapper for it yet.
    return Retry([&] { return static_cast<int>(::syscall(SYS_openat2, root, below.c_str(), &how, sizeof how)); });
}

/// A link met on the way is ELOOP, as the kernel's walk says.
int FailAtLink(int folder, const std::string& name) {
    const int error = errno;
    struct stat about {};
    errno = ::fstatat(folder, name.c_str(), &about, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(about.st_mode) ? ELOOP : error;
    return -1;
}

int OpenStepByStep(int root, const std::string& below, int flags) {
    Descriptor held;
    int folder = root;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = std::min(below.find('/', start), below.size());
        const std::string name = below.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".") {
            continue;
        }
        if (name == "..") {
            errno = EXDEV;
            return -1;
        }
        if (end == below.size()) {
            const int file = Retry([&] { return ::openat(folder, name.c_str(), flags | O_NOFOLLOW); });
            return file >= 0 ? file : FailAtLink(folder, name);
        }
        const int next =
            Retry([&] { return ::openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
        if (next < 0) {
            return FailAtLink(folder, name);
        }
        held = Descriptor(next);
        folder = next;
    }
}

int OpenBelow(int root, const std::string& below, int flags, BeneathWalk walk) {
    const int number = walk == BeneathWalk::Kernel ? OpenByKernel(root, below, flags) : -1;
    // Older kernels lack the call, and some containers' filters refuse what they do not know with EPERM.
    const bool unknown = number < 0 && (errno == ENOSYS || errno == EPERM);
    return walk == BeneathWalk::StepByStep || unknown ? OpenStepByStep(root, below, flags) : number;
}

/// Why a file is refused, for the administrator; nothing for a failure that needs no telling.
const char* Refusal(int error) {
    switch (error) {
    case ELOOP: return "シンボリックリンクを通るので";
    case EXDEV: return "決まったフォルダの外にあるので";
    case EISDIR: return "フォルダなので";
    case EINVAL: return "普通のファイルではないので";
    case EMLINK: return "ほかの名前（ハードリンク）もあるので";
    default: return nullptr;
    }
}

/// `refused` says what is not done, such as "開きません".
Status Refuse(const std::string& name, int error, const char* refused = "開きません") {
    // The administrator should hear of the file that someone placed, not of every note that is simply missing.
    if (const char* why = Refusal(error)) {
        std::fprintf(stderr, "%s は%s%s。\n", name.c_str(), why, refused);
    }
    return Status::Error(error);
}

bool IsBelow(const std::string& name, const std::string& top) {
    const std::string_view prefix = top == "/" ? std::string_view() : std::string_view(top);
    return !top.empty() && name.starts_with(prefix) && name.size() > prefix.size() + 1 && name[prefix.size()] == '/';
}

struct SharedFolders {
    std::mutex lock;
    std::shared_ptr<const std::vector<std::string>> natives;  ///< Guarded by `lock`.
};

SharedFolders& Shared() {
    static SharedFolders folders;
    return folders;
}

}  // namespace

void SetSharedFolders(const std::vector<Path>& folders) {
    auto natives = std::make_shared<std::vector<std::string>>();
    for (const Path& folder : folders) {
        if (!folder.empty()) {
            natives->push_back(folder.Native());
        }
    }
    const std::lock_guard hold(Shared().lock);
    Shared().natives = std::move(natives);
}

std::optional<std::string> native::SharedFolderOf(const std::string& name) {
    std::shared_ptr<const std::vector<std::string>> natives;
    {
        const std::lock_guard hold(Shared().lock);
        natives = Shared().natives;
    }
    if (natives) {
        for (const std::string& top : *natives) {
            if (IsBelow(name, top)) {
                return top;
            }
        }
    }
    return std::nullopt;
}

Status native::CheckReachedBeneath(const std::string& name) {
    Descriptor reached;
    const Status status = ReachFolderBeneath(name, reached);
    // Any other failure is for the change itself to report.
    return status.Code() == ELOOP || status.Code() == EXDEV ? status : Status();
}

Status native::ReachFolderBeneath(const std::string& name, Descriptor& reached) {
    static constexpr char kNotChanged[] = "書き換えません";
    reached = Descriptor();
    const std::optional<std::string> top = SharedFolderOf(name);
    if (!top) {
        return {};
    }
    const std::string folder = FolderOf(name);
    if (folder != *top && !IsBelow(folder, *top)) {
        return Refuse(name, EXDEV, kNotChanged);
    }
    constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    // The shared folder itself may be a link that the administrator made.
    Descriptor root(Retry([&] { return ::open(top->c_str(), kFolderFlags); }));
    if (!root.IsOpen() || folder == *top) {
        reached = std::move(root);
        return reached.IsOpen() ? Status() : Status::LastError();
    }
    reached = Descriptor(OpenBelow(root.Number(), folder.substr(top->size() + 1), kFolderFlags, BeneathWalk::Kernel));
    return reached.IsOpen() ? Status() : Refuse(name, errno, kNotChanged);
}

Result<File> OpenBeneath(const Path& root, const Path& path) {
    return OpenBeneath(root, path, BeneathWalk::Kernel);
}

Result<File> OpenBeneath(const Path& root, const Path& path, BeneathWalk walk) {
    return File::OpenBeneathNative(root.Native(), path.Native(), walk);
}

Result<File> File::OpenBeneathNative(const std::string& top, const std::string& name, BeneathWalk walk) {
    if (!IsBelow(name, top)) {
        return Refuse(name, name == top ? EISDIR : EXDEV);
    }
    const std::string_view prefix = top == "/" ? std::string_view() : std::string_view(top);
    const std::string below = name.substr(prefix.size() + 1);
    const Descriptor folder(Retry([&] { return ::open(top.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }));
    if (!folder.IsOpen()) {
        return Status::LastError();
    }
    const int number = OpenBelow(folder.Number(), below, kReadFlags, walk);
    File file;
    file.m_descriptor = Descriptor(number);
    file.m_name = name;
    struct stat about {};
    if (!file.IsOpen() || ::fstat(file.Number(), &about) != 0) {
        return Refuse(name, errno != 0 ? errno : EIO);
    }
    if (!S_ISREG(about.st_mode)) {
        return Refuse(name, S_ISDIR(about.st_mode) ? EISDIR : EINVAL);
    }
    if (about.st_nlink != 1) {
        return Refuse(name, EMLINK);
    }
    return file;
}

Result<Bytes> ReadFileBeneath(const Path& root, const Path& path, std::size_t limit) {
    const Result<File> file = OpenBeneath(root, path);
    if (!file) {
        return file.Error();
    }
    return file->Read(0, limit);
}

}  // namespace kuralim
