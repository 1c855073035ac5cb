#include "base/profile.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <tuple>

#include "base/file.h"
#include "base/files.h"
#include "base/native.h"

namespace kuralim {
namespace {

constexpr std::size_t kMostCachedFiles = 512;

/// Tells one state of a file from another.
using Version = std::tuple<dev_t, ino_t, off_t, std::time_t, long>;

Version VersionOf(const struct stat& about) {
    return {about.st_dev, about.st_ino, about.st_size, about.st_mtim.tv_sec, about.st_mtim.tv_nsec};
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

IniText ParseCounted(ByteView bytes) {
    ++ParseCounter();
    return IniText::Parse(Sjis::FromBytes(bytes));
}

struct LockedFile {
    File file;
    bool created = false;
};

/// Locks the file itself, so that no lock file is left lying about. A missing one is created to have something to lock.
Result<LockedFile> OpenLocked(const Path& path) {
    for (;;) {
        Result<File> file = File::Open(path, File::Mode::Update);
        const bool missing = file.Error().IsNotFound();
        if (missing) {
            file = File::Open(path, File::Mode::UpdateOrCreate);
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
        if (locked == VersionOf(path.Native())) {
            const bool created = missing && file->Size() == 0;
            return LockedFile{std::move(*file), created};
        }
    }
}

}  // namespace

struct Profile::Cached {
    std::mutex mutex;  // Guards the rest.
    std::string nativeName;
    std::optional<Version> version;
    std::shared_ptr<const IniText> contents;
};

std::shared_ptr<Profile::Cached> Profile::CacheOf(const Path& path) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<Cached>> files;
    const std::lock_guard lock(mutex);
    if (files.size() >= kMostCachedFiles && !files.contains(path.Utf8())) {
        // Profiles that are alive keep theirs, and the busy files are soon back.
        files.clear();
    }
    std::shared_ptr<Cached>& cached = files[path.Utf8()];
    if (!cached) {
        cached = std::make_shared<Cached>();
    }
    return cached;
}

Profile::Profile(const Path& path) : m_path(path), m_cached(CacheOf(path)) {}

std::shared_ptr<const IniText> Profile::Read() const {
    static const auto nothing = std::make_shared<const IniText>();
    if (!m_cached) {
        return nothing;
    }
    Cached& cached = *m_cached;
    const std::lock_guard lock(cached.mutex);
    // A drive letter may lead elsewhere by now.
    if (cached.version && !m_path.Drive() && cached.version == VersionOf(cached.nativeName)) {
        return cached.contents;
    }
    cached.nativeName = m_path.Native();
    const Result<File> file = File::Open(Path::FromUtf8(cached.nativeName));
    const std::optional<Version> version = file ? VersionOf(*file) : std::nullopt;
    if (!version || version != cached.version) {
        const Result<Bytes> bytes = file ? file->Read(0, SIZE_MAX) : file.Error();
        cached.version = bytes ? version : std::nullopt;
        cached.contents = bytes ? std::make_shared<const IniText>(ParseCounted(*bytes)) : nothing;
    }
    return cached.contents;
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

Status Profile::Change(const std::function<void(IniText&)>& edit) const {
    const Result<LockedFile> locked = OpenLocked(m_path);
    const Result<Bytes> before = locked ? locked->file.Read(0, SIZE_MAX) : locked.Error();
    if (!before) {
        return before.Error();
    }
    IniText ini = ParseCounted(*before);
    edit(ini);
    const Sjis after = ini.Text();
    const bool changed = after.Raw() != AsChars(*before);

    Status outcome;
    if (changed) {
        FileReplacement replacement(m_path);
        const bool written = replacement.Write(after.View()) && replacement.Sync();
        const std::optional<Version> version = VersionOf(replacement.TemporaryPath().Utf8());
        outcome = written ? replacement.Commit() : replacement.State();
        if (outcome) {
            const std::lock_guard lock(m_cached->mutex);
            m_cached->version = version;
            m_cached->contents = std::make_shared<const IniText>(std::move(ini));
        }
    }
    if (locked->created && (!changed || !outcome)) {
        ::unlink(m_path.Native().c_str());
    }
    return outcome;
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

}  // namespace kuralim
