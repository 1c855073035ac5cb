#include "base/beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

struct RefusalTeller {
    std::mutex lock;
    std::function<void(const std::string&)> tell;
};

RefusalTeller& Teller() {
    static RefusalTeller teller;
    return teller;
}

/// `refused` says what is not done, such as "開きません".
Status Refuse(const std::string& name, int error, const char* refused = "開きません") {
    // The administrator should hear of the file that someone placed, not of every note that is simply missing.
    const char* why = Refusal(error);
    if (!why) {
        return Status::Error(error);
    }
    Status status = Status::Error(error, name + " は" + why + refused + "。");
    const std::lock_guard hold(Teller().lock);
    if (Teller().tell) {
        Teller().tell(status.Message());
    }
    return status;
}

/// Who a folder is, whatever its name: a link to it and a mount of it under another name share this.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity&) const = default;
};

Identity IdentityOf(const struct stat& about) {
    return {about.st_dev, about.st_ino};
}

/// The names of `name`, with "." and empty ones left out; made absolute from the working folder.
std::vector<std::string> NamesOf(const std::string& name) {
    std::string whole = name;
    if (!whole.starts_with('/')) {
        char here[PATH_MAX];
        whole = std::string(::getcwd(here, sizeof here) ? here : "/") + "/" + whole;
    }
    std::vector<std::string> names;
    for (std::size_t start = 0; start <= whole.size();) {
        const std::size_t end = std::min(whole.find('/', start), whole.size());
        if (std::string part = whole.substr(start, end - start); !part.empty() && part != ".") {
            names.push_back(std::move(part));
        }
        start = end + 1;
    }
    return names;
}

std::string Joined(const std::vector<std::string>& names, std::size_t from) {
    std::string joined;
    for (std::size_t i = from; i < names.size(); ++i) {
        joined += (joined.empty() ? "" : "/") + names[i];
    }
    return joined;
}

/// What shows, for two stats, that a missing folder cannot have come since it was looked for: the last folder on its
/// way is the same and unchanged, and the next name there is still missing. Any name made there, in any case, or a
/// mount over it changes that folder. Looking for the folder as the programs do would list that folder at every open.
struct Absence {
    std::string last;
    std::string next;
    struct stat about {};
    bool nextIsThere = false;  ///< As a link that leads nowhere yet, which its target's coming does not show.
};

bool SameState(const struct stat& one, const struct stat& other) {
    const auto same = [](const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino && one.st_nlink == other.st_nlink &&
           one.st_size == other.st_size && same(one.st_mtim, other.st_mtim) && same(one.st_ctim, other.st_ctim);
}

std::atomic<std::time_t> folderClockAhead = 0;

/// None where it cannot be relied on: a folder changed in the last seconds may change again within the same tick of
/// its clock and show no new time.
std::optional<Absence> AbsenceOf(const std::string& name) {
    constexpr time_t kClockTick = 1;  // Seconds, beyond whole seconds: the coarsest file system clocks.
    const std::vector<std::string> names = NamesOf(name);
    Absence absence{"/", {}, {}, false};
    for (std::size_t i = 0; i < names.size(); ++i) {
        absence.next = "/" + Joined(std::vector(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i) + 1), 0);
        if (struct stat about{}; ::stat(absence.next.c_str(), &about) != 0) {
            break;
        }
        absence.last = absence.next;
    }
    timespec now{};
    if (absence.last == absence.next || ::stat(absence.last.c_str(), &absence.about) != 0 ||
        ::clock_gettime(CLOCK_REALTIME, &now) != 0 ||
        now.tv_sec + folderClockAhead - absence.about.st_ctim.tv_sec <= kClockTick) {
        return std::nullopt;
    }
    struct stat link {};
    absence.nextIsThere = ::lstat(absence.next.c_str(), &link) == 0;
    return absence;
}

bool StillAbsent(const Absence& absence) {
    struct stat about {};
    return ::stat(absence.last.c_str(), &about) == 0 && SameState(about, absence.about) &&
           (!absence.nextIsThere || ::stat(absence.next.c_str(), &about) != 0);
}

/// A shared folder as it was when it was set: its spelling without "//", "/./" or a trailing "/", its real path, and
/// who it is.
struct SharedFolder {
    Path given;  ///< As the setting spells it, so that a late folder is looked for as every program looks for it.
    std::string spelt;
    std::string real;
    std::vector<std::string> realNames;
    std::vector<std::string> speltNames;  ///< Empty unless the spelling leads straight into this folder.
    std::optional<Identity> identity;     ///< None while it is missing.
    std::optional<Absence> absence;       ///< While it is missing, where that can be relied on.
};

SharedFolder Resolve(const Path& given) {
    const std::string name = given.Native();
    SharedFolder folder{given, "/" + Joined(NamesOf(name), 0), {}, {}, {}, {}, {}};
    struct stat about {};
    if (char real[PATH_MAX]; ::realpath(name.c_str(), real) && ::stat(real, &about) == 0) {
        folder.real = real;
        folder.realNames = NamesOf(real);
        folder.identity = IdentityOf(about);
    } else {
        folder.absence = AbsenceOf(name);
    }
    return folder;
}

/// A name that begins with the real path of a shared folder leads into it with no walk: nothing on a real path is a
/// link. So does one that begins with the folder's own spelling, where the walk found that spelling to lead into no
/// other shared folder first; it is reached by the real path too, since a link on the way to it does not say that the
/// folder at its end is still the one that was found. The shortest wins, as on the walk.
std::optional<std::pair<std::string, std::string>> FindByKnownPath(const std::vector<std::string>& names,
                                                                   const std::vector<SharedFolder>& folders) {
    const std::vector<std::string>* found = nullptr;
    std::string top;
    for (const SharedFolder& folder : folders) {
        for (const auto* known : {&folder.realNames, &folder.speltNames}) {
            if (folder.identity && !known->empty() && known->size() <= names.size() &&
                (!found || known->size() < found->size()) && std::equal(known->begin(), known->end(), names.begin())) {
                found = known;
                top = folder.real;
            }
        }
    }
    if (!found) {
        return std::nullopt;
    }
    return std::pair(top, Joined(names, found->size()));
}

/// `real` is a folder's real path. The real path of a shared folder also finds one that was mounted after it was set.
bool IsFolderAmong(const std::string& real, const Identity& identity, const std::vector<SharedFolder>& folders) {
    return std::any_of(folders.begin(), folders.end(), [&](const SharedFolder& folder) {
        return folder.identity ? *folder.identity == identity || folder.real == real : folder.spelt == real;
    });
}

/// Where a name leads: below a shared folder, outside all of them, or nowhere that can be told for certain.
struct Placed {
    std::optional<std::pair<std::string, std::string>> below;  ///< The shared folder and the names below it.
    int uncertain = 0;                                         ///< Why the way could not be walked; zero if it could.
};

/// The first folder on the way to `name` that is one of `folders`, with what remains below it. The way is walked as
/// the system walks it, one name at a time and following every link met before a shared folder, so that no other
/// spelling of a shared folder (a link to it, another mount of it, "//", "/./", "..") leads past the check. From the
/// shared folder on nothing is followed here; OpenBelow refuses what lies there.
Placed FindAmong(const std::string& name, const std::vector<SharedFolder>& folders) {
    constexpr int kMostLinks = 40;  // As the system allows.
    std::vector<std::string> left = NamesOf(name);
    if (auto found = FindByKnownPath(left, folders)) {
        return {std::move(found)};
    }
    std::reverse(left.begin(), left.end());
    // Each name is tried in place at the end of the way so far, which is taken back where it turns out a link.
    std::string reached;  // Real, without links: "" is the root.
    reached.reserve(name.size() + 1);
    struct stat about {};
    for (int links = 0; !left.empty();) {
        const std::string next = std::move(left.back());
        left.pop_back();
        if (next == "..") {
            reached.resize(reached.rfind('/') == std::string::npos ? 0 : reached.rfind('/'));
            continue;
        }
        const std::size_t before = reached.size();
        reached += '/';
        reached += next;
        if (::lstat(reached.c_str(), &about) != 0) {
            // What does not exist holds nothing yet; the open itself tells. Any other failure leaves the way unknown.
            return {std::nullopt, errno == ENOENT || errno == ENOTDIR ? 0 : errno};
        }
        if (S_ISLNK(about.st_mode)) {
            char target[PATH_MAX];
            const ssize_t size = ::readlink(reached.c_str(), target, sizeof target);
            if (size <= 0 || ++links > kMostLinks) {
                return {std::nullopt, size <= 0 ? (size < 0 ? errno : EINVAL) : ELOOP};
            }
            const std::string_view to(target, static_cast<std::size_t>(size));
            reached.resize(to.starts_with('/') ? 0 : before);
            std::vector<std::string> names = NamesOf(to.starts_with('/') ? std::string(to) : "/" + std::string(to));
            left.insert(left.end(), names.rbegin(), names.rend());
            continue;
        }
        if (S_ISDIR(about.st_mode) && IsFolderAmong(reached, IdentityOf(about), folders)) {
            std::reverse(left.begin(), left.end());
            return {std::pair(reached, Joined(left, 0))};
        }
    }
    return {};
}

struct SharedFolders {
    std::mutex lock;
    std::shared_ptr<const std::vector<SharedFolder>> folders;  ///< Guarded by `lock`.
};

SharedFolders& Shared() {
    static SharedFolders folders;
    return folders;
}

std::optional<native::Beneath> Reach(const Placed& placed) {
    if (placed.uncertain != 0) {
        native::Beneath unplaced;
        unplaced.unplaced = placed.uncertain;
        return unplaced;
    }
    if (!placed.below) {
        return std::nullopt;
    }
    native::Beneath beneath;
    beneath.below = placed.below->second;
    // A real path ends in no link: where it does now, the folder went and a link came in its place, which leads
    // anywhere, so nothing is read there.
    const int flags = O_PATH | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;
    beneath.root = Descriptor(Retry([&] { return ::open(placed.below->first.c_str(), flags); }));
    if (struct stat about{}; !beneath.root.IsOpen() && errno == ENOTDIR &&
                             ::lstat(placed.below->first.c_str(), &about) == 0 && S_ISLNK(about.st_mode)) {
        beneath.unplaced = ELOOP;
    }
    return beneath;
}

/// Which spellings lead straight into their folder, once every folder that exists is resolved.
void FindStraightSpellings(std::vector<SharedFolder>& folders) {
    for (SharedFolder& folder : folders) {
        folder.speltNames.clear();
        const auto found = folder.identity ? FindAmong(folder.spelt, folders).below : std::nullopt;
        if (found && found->second.empty() && folder.spelt != folder.real) {
            folder.speltNames = NamesOf(folder.spelt);
        }
    }
}

std::shared_ptr<const std::vector<SharedFolder>> CurrentFolders() {
    const std::lock_guard hold(Shared().lock);
    return Shared().folders;
}

/// The folders again, where one that was missing has come since (a mount that came late), so that it is known by where
/// it leads, as the others are, and not by a spelling that a link or ".." leads past. It is looked for as the programs
/// look for every name, in any case: a mount that comes as "share" is the setting's "SHARE". Null where none has come.
std::shared_ptr<const std::vector<SharedFolder>> FoldersComeSince(
    const std::shared_ptr<const std::vector<SharedFolder>>& folders) {
    const auto mayHaveCome = [](const SharedFolder& folder) {
        return !folder.identity && !(folder.absence && StillAbsent(*folder.absence));
    };
    if (std::none_of(folders->begin(), folders->end(), mayHaveCome)) {
        return nullptr;
    }
    // Looked for outside the lock: every other open waits on it.
    auto renewed = std::make_shared<std::vector<SharedFolder>>(*folders);
    bool appeared = false;
    for (SharedFolder& folder : *renewed) {
        if (mayHaveCome(folder)) {
            folder = Resolve(folder.given);
            appeared = appeared || folder.identity;
        }
    }
    if (appeared) {
        FindStraightSpellings(*renewed);
    }
    const std::lock_guard hold(Shared().lock);
    // Folders set anew meanwhile win over these.
    if (Shared().folders == folders) {
        Shared().folders = std::move(renewed);
    }
    return appeared ? Shared().folders : nullptr;
}

}  // namespace

void SetSharedFolders(const std::vector<Path>& folders) {
    auto resolved = std::make_shared<std::vector<SharedFolder>>();
    for (const Path& folder : folders) {
        if (!folder.empty()) {
            resolved->push_back(Resolve(folder));
        }
    }
    FindStraightSpellings(*resolved);
    const std::lock_guard hold(Shared().lock);
    Shared().folders = std::move(resolved);
}

std::optional<native::Beneath> native::FindBeneath(const std::string& name) {
    const std::shared_ptr<const std::vector<SharedFolder>> folders = CurrentFolders();
    if (!folders || folders->empty()) {
        return std::nullopt;
    }
    Placed found = FindAmong(name, *folders);
    // Only a name that none of them holds may lie below a folder that was missing: the others cost nothing more.
    const bool missing = std::any_of(folders->begin(), folders->end(), [](const auto& each) { return !each.identity; });
    if (!found.below && missing) {
        if (const auto renewed = FoldersComeSince(folders)) {
            found = FindAmong(name, *renewed);
        }
    }
    return Reach(found);
}

void SetFolderClockAhead(std::chrono::seconds ahead) {
    folderClockAhead = static_cast<std::time_t>(ahead.count());
}

void OnRefusedFile(std::function<void(const std::string& words)> tell) {
    const std::lock_guard hold(Teller().lock);
    Teller().tell = std::move(tell);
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
    std::optional<Beneath> beneath = FindBeneath(FolderOf(name));
    if (!beneath) {
        return {};
    }
    if (beneath->unplaced != 0) {
        return Refuse(name, beneath->unplaced, kNotChanged);
    }
    if (const std::string leaf = LeafOf(name); leaf.empty() || leaf == "." || leaf == "..") {
        return Refuse(name, EXDEV, kNotChanged);
    }
    if (!beneath->root.IsOpen() || beneath->below.empty()) {
        reached = std::move(beneath->root);
        return reached.IsOpen() ? Status() : Status::LastError();
    }
    constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    reached = Descriptor(OpenBelow(beneath->root.Number(), beneath->below, kFolderFlags, BeneathWalk::Kernel));
    return reached.IsOpen() ? Status() : Refuse(name, errno, kNotChanged);
}

Result<File> OpenBeneath(const Path& root, const Path& path) {
    return OpenBeneath(root, path, BeneathWalk::Kernel);
}

Result<File> OpenBeneath(const Path& root, const Path& path, BeneathWalk walk) {
    const std::string name = path.Native();
    const SharedFolder top = Resolve(root);
    if (!top.identity) {
        return Status::LastError();
    }
    std::optional<native::Beneath> beneath = Reach(FindAmong(name, {top}));
    if (beneath && beneath->unplaced != 0) {
        return Refuse(name, beneath->unplaced);
    }
    if (!beneath || beneath->below.empty()) {
        return Refuse(name, beneath ? EISDIR : EXDEV);
    }
    return File::OpenBeneathNative(*beneath, name, walk);
}

Result<File> File::OpenBeneathNative(const native::Beneath& beneath, const std::string& name, BeneathWalk walk,
                                     Mode mode) {
    if (beneath.unplaced != 0) {
        return Refuse(name, beneath.unplaced);
    }
    if (!beneath.root.IsOpen()) {
        return Status::LastError();
    }
    const bool updates = mode == Mode::Update;
    if (const Status allowed = updates ? native::CheckNotReadOnly(name) : Status(); !allowed) {
        return allowed;
    }
    const int flags = updates ? (kReadFlags & ~O_RDONLY) | O_RDWR : kReadFlags;
    const int number = OpenBelow(beneath.root.Number(), beneath.below, flags, walk);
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
    // A change in place is held to it too: a pupil may swap a second name in between the read and the change, and
    // the change would land in whatever file that name shares.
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
