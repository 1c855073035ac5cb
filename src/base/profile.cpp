#include "base/profile.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>
#include <numeric>
#include <system_error>
#include <thread>
#include <tuple>

#include "base/cp932.h"
#include "base/file.h"
#include "base/files.h"
#include "base/native.h"

namespace kuralim {
namespace {

constexpr std::size_t kMostCachedFiles = 512;
/// Of the files themselves; parsed, they take about five times as much. 400 mailboxes of 5,000 mails would otherwise
/// keep 600 MB.
constexpr std::uint64_t kMostCachedBytes = 24 * 1024 * 1024;

/// Tells one state of a file from another. The change time too, since a copy over the share or `touch -r` may put
/// back the modification time of a file rewritten in place at the same size; nobody can put back the change time.
using Version = std::tuple<dev_t, ino_t, off_t, std::time_t, long, std::time_t, long>;

Version VersionOf(const struct stat& about) {
    return {about.st_dev,          about.st_ino,         about.st_size,        about.st_mtim.tv_sec,
            about.st_mtim.tv_nsec, about.st_ctim.tv_sec, about.st_ctim.tv_nsec};
}

/// The same file with its change time left out, which a rename alters.
bool IsSameWrite(const Version& a, const Version& b) {
    return std::get<0>(a) == std::get<0>(b) && std::get<1>(a) == std::get<1>(b) && std::get<2>(a) == std::get<2>(b) &&
           std::get<3>(a) == std::get<3>(b) && std::get<4>(a) == std::get<4>(b);
}

std::optional<Version> VersionOf(const std::string& name) {
    struct stat about {};
    return ::stat(name.c_str(), &about) == 0 ? std::optional(VersionOf(about)) : std::nullopt;
}

std::optional<Version> VersionOf(const File& file) {
    struct stat about {};
    return ::fstat(file.Number(), &about) == 0 ? std::optional(VersionOf(about)) : std::nullopt;
}

std::atomic<std::uint64_t>& ParseCounter() {
    static std::atomic<std::uint64_t> count;
    return count;
}

std::mutex& MisencodedLock() {
    static std::mutex mutex;
    return mutex;
}

/// In upper case. Guarded by MisencodedLock().
std::vector<Sjis>& HandEditedNames() {
    static std::vector<Sjis> names;
    return names;
}

bool IsHandEdited(const Path& path) {
    const Sjis name = path.Name().Upper();
    const std::lock_guard lock(MisencodedLock());
    return std::ranges::find(HandEditedNames(), name) != HandEditedNames().end();
}

std::function<void(const std::string&)>& TellMisencoded() {
    static std::function<void(const std::string&)> tell;
    return tell;
}

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char each : text) {
        quoted += each == '\'' ? std::string("'\\''") : std::string(1, each);
    }
    return quoted + "'";
}

/// Stops the program when a hand-edited settings file is not CP932.
void CheckEncoding(const Path& path, ByteView bytes) {
    if (!IsHandEdited(path)) {
        return;
    }
    const std::string_view text = AsChars(bytes);
    const std::optional<std::size_t> foreign = FindNotCp932(text);
    if (!foreign) {
        return;
    }
    const auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(*foreign), '\n') + 1;
    const std::string file = ShellQuoted(path.Utf8());
    const std::string converted = ShellQuoted(path.Utf8() + ".cp932");
    const std::string message = path.Utf8() + " の " + std::to_string(line) +
                                " 行目に、CP932（シフト JIS）で読めない文字があります。\n"
                                "設定ファイルは CP932 で保存してください。UTF-8 で保存したときは、"
                                "次のコマンドで持ち主と権限を変えずに直せます。\n  iconv -f UTF-8 -t CP932 -o " +
                                converted + " " + file + " && cat " + converted + " > " + file + "; rm -f " +
                                converted + "\n";
    {
        const std::lock_guard lock(MisencodedLock());
        if (TellMisencoded()) {
            TellMisencoded()(message);
        }
    }
    // Not exit(): other threads go on using what the exit handlers would destroy.
    std::_Exit(EXIT_FAILURE);
}

const std::shared_ptr<const IniText>& NoContents() {
    static const auto nothing = std::make_shared<const IniText>();
    return nothing;
}

/// Nothing is at the path, not even a link that leads nowhere.
bool IsMissing(const std::string& name, const Status& failure) {
    struct stat about {};
    return failure.Code() == ENOENT && ::lstat(name.c_str(), &about) != 0 && errno == ENOENT;
}

IniText ParseCounted(const Path& path, ByteView bytes) {
    CheckEncoding(path, bytes);
    ++ParseCounter();
    return IniText::Parse(Sjis::FromBytes(bytes));
}

struct LockedFile {
    File file;
    /// As it was spelt when locked; a change looks no further for it.
    std::string name;
    /// Of the file once locked: nobody that takes the lock changes it while it is held.
    Version version;
    bool created = false;
};

/// Locks the file itself, so that no lock file is left lying about. A missing one is created to have something to lock.
Result<LockedFile> OpenLocked(const Path& path, Sharing sharing) {
    for (;;) {
        // Spelt once: a missing name is looked for in every spelling.
        const std::string name = path.Native();
        Result<File> file = File::OpenSpelt(name, File::Mode::Update);
        const bool missing = file.Error().IsNotFound();
        if (missing) {
            // The replacement keeps the mode that this gives it.
            file = File::OpenSpelt(name, File::Mode::UpdateOrCreate, sharing);
        }
        if (!file) {
            return file.Error();
        }
        if (native::Retry([&] { return ::flock(file->Number(), LOCK_EX); }) != 0) {
            return Status::LastError();
        }
        const std::optional<Version> locked = VersionOf(*file);
        if (!locked) {
            return Status::LastError();
        }
        // Whoever held the lock before may have put another file in its place.
        if (locked == VersionOf(name)) {
            const bool created = missing && file->Size() == 0;
            if (created && sharing == Sharing::Group) {
                File::MakeGroupsFile(file->Number());
            }
            return LockedFile{std::move(*file), name, *locked, created};
        }
    }
}

/// Closes the replaced files of changes on a thread of its own. The last close of a file that a rename has replaced
/// frees its blocks, which takes milliseconds for a board of thousands of posts, and the change is done without it.
class Closer {
public:
    /// Unlocks the file at once, so that nobody waits for its close.
    static void Close(File file) {
        ::flock(file.Number(), LOCK_UN);
        try {
            Closer& closer = Only();
            const std::lock_guard lock(closer.m_mutex);
            // Never more than a few descriptors held for this; closed here too while no thread can start.
            constexpr std::size_t kMostWaiting = 64;
            if (closer.m_waiting.size() < kMostWaiting && closer.Started()) {
                closer.m_waiting.push_back(std::move(file));
                closer.m_changed.notify_one();
                return;
            }
        } catch (const std::bad_alloc&) {
            // Called as a change ends, where nothing may throw: closed here, as where no thread can start. So is a
            // file whose thread finds no memory for its start, which is tried again at the next close.
        }
        file.Close();
    }

private:
    Closer() = default;

    static Closer& Only() {
        // Never destroyed: the thread lives as long as the process.
        static Closer* closer = new Closer;
        return *closer;
    }

    /// Starts the thread unless it runs already. Under the mutex.
    bool Started() {
        if (!m_started) {
            try {
                std::thread([this] { Work(); }).detach();
                m_started = true;
            } catch (const std::system_error&) {
                // Tried again at the next close.
            }
        }
        return m_started;
    }

    void Work() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return !m_waiting.empty(); });
            File file = std::move(m_waiting.front());
            m_waiting.pop_front();
            lock.unlock();
            file.Close();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<File> m_waiting;  ///< Guarded by m_mutex.
    bool m_started = false;      ///< Guarded by m_mutex.
};

}  // namespace

struct Profile::Cached {
    std::mutex mutex;  // Guards the rest.
    std::string nativeName;
    std::optional<Version> version;
    /// Not const, so that a change may take it over once nobody else holds it.
    std::shared_ptr<IniText> contents;
    std::uint64_t lastUse = 0;  ///< Guarded by the lock of the cache, not by `mutex`.
    /// The size of the file that `contents` hold, read by the cache without `mutex`.
    std::atomic<std::uint64_t> bytes = 0;

    /// The contents for a reader; called under `mutex`.
    static std::shared_ptr<const IniText> HandOut(const std::shared_ptr<Cached>& cached);
};

std::shared_ptr<const IniText> Profile::Cached::HandOut(const std::shared_ptr<Cached>& cached) {
    // A change takes the contents over when nobody else holds them, and use_count() orders nothing: a reader that let
    // go of them on its own could still be reading them for all the change knows. Letting go under the lock puts the
    // reader's last look before the change's first edit.
    struct Lease {
        Lease(std::shared_ptr<Cached> owner, std::shared_ptr<IniText> contents)
            : cached(std::move(owner)), held(std::move(contents)) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() {
            std::unique_lock lock(cached->mutex);
            if (cached->contents != held) {
                // No change can take them any more, and they may be the last copy: freed outside the lock.
                lock.unlock();
            }
            held.reset();
        }

        std::shared_ptr<Cached> cached;
        std::shared_ptr<IniText> held;
    };
    const auto lease = std::make_shared<Lease>(cached, cached->contents);
    return {lease, lease->held.get()};
}

std::shared_ptr<Profile::Cached> Profile::CacheOf(const Path& path) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<Cached>> files;
    static std::uint64_t uses = 0;
    const std::lock_guard lock(mutex);
    std::uint64_t bytes = std::accumulate(files.begin(), files.end(), std::uint64_t{0},
                                          [](std::uint64_t sum, const auto& each) { return sum + each.second->bytes; });
    if ((files.size() >= kMostCachedFiles || bytes > kMostCachedBytes) && !files.contains(path.Utf8())) {
        // The half used longest ago goes, of the files or of their bytes: a board of thousands of posts in daily use
        // must not be parsed again because every pupil's mailbox passed through. Profiles that are alive keep theirs.
        std::vector<std::pair<std::uint64_t, std::string>> byUse;
        for (const auto& [name, cached] : files) {
            byUse.emplace_back(cached->lastUse, name);
        }
        std::ranges::sort(byUse);
        const std::size_t keep = files.size() >= kMostCachedFiles ? kMostCachedFiles / 2 : files.size();
        for (const auto& [lastUse, name] : byUse) {
            if (files.size() <= keep && bytes <= kMostCachedBytes / 2) {
                break;
            }
            const auto found = files.find(name);
            bytes -= std::min(bytes, found->second->bytes.load());
            files.erase(found);
        }
    }
    std::string name = path.Utf8();
    auto found = files.find(name);
    if (found == files.end()) {
        // Made before it is listed: a lack of memory between the two would leave an empty entry that every later
        // count above stumbles over.
        std::shared_ptr<Cached> made = std::make_shared<Cached>();
        found = files.emplace(std::move(name), std::move(made)).first;
    }
    found->second->lastUse = ++uses;
    return found->second;
}

Profile::Profile(const Path& path, Sharing sharing) : m_path(path), m_sharing(sharing), m_cached(CacheOf(path)) {}

std::shared_ptr<const IniText> Profile::Read() const {
    Result<std::shared_ptr<const IniText>> contents = ReadOrFail();
    return contents ? *std::move(contents) : NoContents();
}

Result<std::shared_ptr<const IniText>> Profile::ReadChecked() const {
    // A missing name is looked for in every spelling, which lists its folder: once is enough.
    std::string nativeName;
    Result<std::shared_ptr<const IniText>> contents = ReadOrFail(&nativeName);
    if (!contents && IsMissing(nativeName, contents.Error())) {
        return NoContents();
    }
    return contents;
}

Result<std::shared_ptr<const IniText>> Profile::ReadOrFail(std::string* nativeName) const {
    if (!m_cached) {
        return NoContents();
    }
    Cached& cached = *m_cached;
    const std::lock_guard lock(cached.mutex);
    // A drive letter may lead elsewhere by now.
    if (cached.version && !m_path.Drive() && cached.version == VersionOf(cached.nativeName)) {
        return Cached::HandOut(m_cached);
    }
    cached.nativeName = m_path.Native();
    if (nativeName) {
        *nativeName = cached.nativeName;
    }
    const Result<File> file = File::OpenSpelt(cached.nativeName);
    const std::optional<Version> version = file ? VersionOf(*file) : std::nullopt;
    Status failure = file ? Status() : file.Error();
    if (!version || version != cached.version) {
        const Result<Bytes> bytes = file ? file->Read(0, SIZE_MAX) : file.Error();
        // Unknown until the new contents are there: a parse that runs out of memory would leave the old ones taken
        // for the file's, and a change would write them back over it.
        cached.version.reset();
        cached.contents = bytes ? std::make_shared<IniText>(ParseCounted(m_path, *bytes)) : nullptr;
        cached.version = bytes ? version : std::nullopt;
        cached.bytes = bytes ? bytes->size() : 0;
        failure = bytes ? Status() : bytes.Error();
    }
    if (!failure) {
        return failure;
    }
    return cached.contents ? Cached::HandOut(m_cached) : NoContents();
}

Sjis Profile::Get(const Sjis& section, const Sjis& key, const Sjis& fallback) const {
    return Read()->Get(section, key, fallback);
}

int Profile::GetInt(const Sjis& section, const Sjis& key, int fallback) const {
    return Read()->GetInt(section, key, fallback);
}

bool Profile::IsOn(const Sjis& section, const Sjis& key, bool fallback) const {
    return Read()->IsOn(section, key, fallback);
}

/// A change written beside the file and synced, under the file's lock, that only waits to be renamed into place.
class Profile::Pending {
public:
    /// Takes the lock.
    explicit Pending(const Profile& profile)
        : m_profile(profile), m_locked(OpenLocked(profile.m_path, profile.m_sharing)) {}

    /// The contents to edit, null after a failure. They are the ones that the cache holds when those are still the
    /// file's, so that a change to a big file costs about what writing it costs: no read and no parse.
    IniText* Contents() {
        if (m_ini || !m_state) {
            return m_ini.get();
        }
        if (!m_locked) {
            m_state = m_locked.Error();
            return nullptr;
        }
        m_ini = TakeCached();
        if (!m_ini) {
            const Result<Bytes> before = m_locked->file.Read(0, SIZE_MAX);
            if (!before) {
                m_state = before.Error();
                return nullptr;
            }
            m_ini = std::make_shared<IniText>(ParseCounted(m_profile.m_path, *before));
        }
        m_revision = m_ini->Revision();
        return m_ini.get();
    }

    /// Writes the edited contents beside the file, unless nothing differs.
    void WriteUnsynced() {
        if (!Contents()) {
            return;
        }
        if (m_ini->Revision() == m_revision || !WriteIfOther()) {
            m_version = m_locked->version;
        }
    }

    void StartSync() {
        if (m_state && m_replacement) {
            m_replacement->StartSync();
        }
    }

    Status Sync() {
        if (m_state && m_replacement) {
            m_state = m_replacement->Sync() ? Status() : m_replacement->State();
            m_version = m_state ? VersionOf(m_replacement->Written()) : std::nullopt;
        }
        return m_state;
    }

    void Write() {
        WriteUnsynced();
        Sync().Ignore();  // Kept as the state.
    }

    void Prepare(const std::function<void(IniText&)>& edit) {
        if (IniText* ini = Contents()) {
            edit(*ini);
        }
        Write();
    }
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;

    ~Pending() {
        if (m_locked && m_locked->created && !m_isCommitted) {
            ::unlink(m_locked->name.c_str());
        }
        if (m_locked && m_isCommitted) {
            Closer::Close(std::move(m_locked->file));
        }
    }

    Status State() const { return m_state; }

    /// All of Commit that may allocate, so that Commit after it cannot throw.
    Status PrepareCommit() {
        if (m_state && m_replacement) {
            m_state = m_replacement->PrepareCommit();
        }
        return m_state;
    }

    Status Commit() {
        if (m_state && m_replacement) {
            m_state = m_replacement->Commit();
            m_isCommitted = m_state.Ok();
            // Anything but the rename's own mark on it leaves the cache to read the file again.
            const std::optional<Version> renamed = m_isCommitted ? VersionOf(m_replacement->Written()) : std::nullopt;
            m_version = renamed && m_version && IsSameWrite(*renamed, *m_version) ? renamed : std::nullopt;
        }
        if ((m_isCommitted || (m_state && !m_replacement)) && m_ini && m_version) {
            Cached& cached = *m_profile.m_cached;
            const std::lock_guard lock(cached.mutex);
            try {
                cached.nativeName = m_locked->name;
            } catch (const std::bad_alloc&) {
                // The file is written: the change is told so, and the cache reads it again.
                cached.version.reset();
                return m_state;
            }
            cached.version = m_version;
            cached.contents = std::move(m_ini);
            cached.bytes = static_cast<std::uint64_t>(std::get<2>(*m_version));
        }
        return m_state;
    }

private:
    /// The cached contents if they are the locked file's: taken over when nobody reads them, else copied.
    std::shared_ptr<IniText> TakeCached() {
        if (m_profile.m_path.Drive()) {
            return nullptr;
        }
        Cached& cached = *m_profile.m_cached;
        const std::lock_guard lock(cached.mutex);
        if (cached.version != m_locked->version || !cached.contents || cached.nativeName != m_locked->name) {
            return nullptr;
        }
        // Exact, since readers take and let go of them only under the lock.
        if (cached.contents.use_count() > 1) {
            return std::make_shared<IniText>(*cached.contents);
        }
        // Readers meanwhile read the file, which stays as it was until the commit.
        cached.version.reset();
        cached.bytes = 0;
        return std::move(cached.contents);
    }

    /// Writes the contents beside the file unless they come out byte for byte as the file is, as after an edit that
    /// takes a line out and puts it back or sets a value and then its old one: such a change costs a read of the file
    /// instead of a write, a sync and a rename, and leaves the file's identity and times. The file is compared as the
    /// text is made, and the replacement begins with the file's own bytes up to the first difference. False if there
    /// is none.
    bool WriteIfOther() {
        const File& file = m_locked->file;
        const auto size = static_cast<std::uint64_t>(std::get<2>(m_locked->version));
        std::uint64_t same = 0;
        Bytes before;
        FileReplacement* replacement = nullptr;
        // The disk begins to write a big file while the rest is still being made, so that its sync waits for less.
        constexpr std::uint64_t kSyncStep = 1024 * 1024;
        std::uint64_t started = 0;
        const auto begin = [&] {
            replacement = &m_replacement.emplace(m_profile.m_path);
            // Its change time once renamed tells the cache that the file is still this write.
            replacement->KeepOpen();
            replacement->WriteFrom(file, 0, same).Ignore();
        };
        m_ini->WriteText([&](std::string_view piece) {
            if (!replacement) {
                if (same + piece.size() <= size) {
                    before.resize(piece.size());
                    const Result<std::size_t> read = file.ReadAt(same, before);
                    if (read && *read == piece.size() && AsChars(before) == piece) {
                        same += piece.size();
                        return;
                    }
                }
                begin();
            }
            replacement->Write(AsBytes(piece)).Ignore();
            if (replacement->Size() - started >= kSyncStep) {
                replacement->StartSync();
                started = replacement->Size();
            }
        });
        if (!replacement && same != size) {
            begin();  // The file goes on past the text.
        }
        return replacement != nullptr;
    }

    const Profile& m_profile;
    Result<LockedFile> m_locked;
    std::shared_ptr<IniText> m_ini;
    std::uint64_t m_revision = 0;
    std::optional<FileReplacement> m_replacement;
    std::optional<Version> m_version;
    Status m_state;
    bool m_isCommitted = false;
};

Status Profile::Change(const std::function<void(IniText&)>& edit) const {
    Pending pending(*this);
    pending.Prepare(edit);
    return pending.Commit();
}

Status Profile::ChangeTogether(const std::vector<ProfileEdit>& edits, std::vector<bool>* inPlace) {
    if (inPlace) {
        inPlace->assign(edits.size(), false);
    }
    // Each file once, in the order in which it first comes.
    std::vector<const Profile*> files;
    std::vector<std::size_t> fileOfEdit;
    for (const ProfileEdit& each : edits) {
        const auto known =
            std::ranges::find_if(files, [&](const Profile* file) { return file->m_path == each.file.m_path; });
        fileOfEdit.push_back(static_cast<std::size_t>(known - files.begin()));
        if (known == files.end()) {
            files.push_back(&each.file);
        }
    }
    // Locked always in one order, so that two such changes cannot wait for each other.
    std::vector<std::size_t> lockOrder(files.size());
    std::iota(lockOrder.begin(), lockOrder.end(), 0);
    std::ranges::sort(lockOrder, [&](std::size_t a, std::size_t b) { return files[a]->m_path < files[b]->m_path; });
    std::vector<std::unique_ptr<Pending>> changes(files.size());
    for (const std::size_t index : lockOrder) {
        changes[index] = std::make_unique<Pending>(*files[index]);
    }
    for (std::size_t index = 0; index < edits.size(); ++index) {
        Pending& change = *changes[fileOfEdit[index]];
        IniText* ini = change.Contents();
        if (!ini) {
            return change.State();
        }
        edits[index].edit(*ini);
    }
    for (const std::unique_ptr<Pending>& change : changes) {
        change->WriteUnsynced();
        if (!change->State()) {
            return change->State();
        }
    }
    // A mail to a teacher from a whole class writes every sender's mailbox: the disk gets all of them at once, so that
    // the syncs do not wait for one another's writing.
    for (const std::unique_ptr<Pending>& change : changes) {
        change->StartSync();
    }
    for (const std::unique_ptr<Pending>& change : changes) {
        if (const Status synced = change->Sync(); !synced) {
            return synced;
        }
    }
    // Whatever may throw is done before the first rename: a throw after it would leave some files replaced and the
    // caller sure that none is.
    for (const std::unique_ptr<Pending>& change : changes) {
        if (const Status prepared = change->PrepareCommit(); !prepared) {
            return prepared;
        }
    }
    // Only renames are left, and a full disk still renames.
    for (std::size_t file = 0; file < changes.size(); ++file) {
        if (const Status committed = changes[file]->Commit(); !committed) {
            return committed;
        }
        for (std::size_t index = 0; inPlace && index < edits.size(); ++index) {
            (*inPlace)[index] = (*inPlace)[index] || fileOfEdit[index] == file;
        }
    }
    return {};
}

Status Profile::Set(const Sjis& section, const Sjis& key, const Sjis& value) const {
    bool accepted = false;
    const Status written = Change([&](IniText& ini) { accepted = ini.Set(section, key, value); });
    return written && !accepted ? Status::Error(EINVAL) : written;
}

Status Profile::SetInt(const Sjis& section, const Sjis& key, std::int64_t value) const {
    return Set(section, key, Sjis::Number(value));
}

Status Profile::Remove(const Sjis& section, const Sjis& key) const {
    return Change([&](IniText& ini) { ini.Remove(section, key); });
}

Status Profile::RemoveSection(const Sjis& section) const {
    return Change([&](IniText& ini) { ini.RemoveSection(section); });
}

std::uint64_t Profile::ParseCount() {
    return ParseCounter();
}

void Profile::CheckEncodingOf(const std::vector<Sjis>& fileNames) {
    const std::lock_guard lock(MisencodedLock());
    for (const Sjis& name : fileNames) {
        if (std::ranges::find(HandEditedNames(), name.Upper()) == HandEditedNames().end()) {
            HandEditedNames().push_back(name.Upper());
        }
    }
}

void Profile::OnMisencodedSettings(std::function<void(const std::string& message)> tell) {
    const std::lock_guard lock(MisencodedLock());
    TellMisencoded() = std::move(tell);
}

}  // namespace kuralim
