#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

// Inline, so that the fuzzer and its test both build it without a library of the fuzz build's own.
namespace kuralim::fuzz {

/// Removes each school folder ("kuralim-fuzz-" and digits) of this user in `parent` whose lock nobody holds.
inline void RemoveLeftOverSchools(const std::filesystem::path& parent) {
    struct stat above {};
    std::error_code failure;
    if (::stat(parent.c_str(), &above) != 0) {
        return;
    }
    for (auto entry = std::filesystem::directory_iterator(parent, failure);
         !failure && entry != std::filesystem::directory_iterator(); entry.increment(failure)) {
        const std::string name = entry->path().filename().string();
        constexpr std::string_view kPrefix = "kuralim-fuzz-";
        if (!name.starts_with(kPrefix) || name.size() == kPrefix.size() ||
            !std::all_of(name.begin() + kPrefix.size(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            continue;
        }
        const int folder = ::open(entry->path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat held {};
        struct stat named {};
        // Only this user's, only one on the file system of the folder above (never what is mounted there), and
        // only the folder that still has the name: another start may have removed the one that was opened, and a
        // new fuzzer given the name to its own.
        if (folder >= 0 && ::flock(folder, LOCK_EX | LOCK_NB) == 0 && ::fstat(folder, &held) == 0 &&
            held.st_uid == ::geteuid() && held.st_dev == above.st_dev && ::lstat(entry->path().c_str(), &named) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            std::error_code kept;
            std::filesystem::remove_all(entry->path(), kept);
        }
        if (folder >= 0) {
            ::close(folder);
        }
    }
}

/// The folder for this process's school, held under a lock until the process ends, however it ends. A fuzzer that
/// stops on a finding leaves its school behind, for libFuzzer ends it without running atexit; so a start first removes
/// each school of this user whose lock nobody holds. The lock, not the number in the name, says whether its fuzzer is
/// gone, so that a number given again to another process changes nothing.
class SchoolFolder {
public:
    explicit SchoolFolder(const std::filesystem::path& parent) {
        RemoveLeftOverSchools(parent);
        // Locked under a name that nobody looks for, and only then given one that others do, so none finds it unlocked.
        std::string starting = (parent / ("kuralim-fuzz-" + std::to_string(::getpid()) + ".XXXXXX")).string();
        if (::mkdtemp(starting.data()) == nullptr) {
            std::abort();
        }
        const int folder = ::open(starting.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0 || ::flock(folder, LOCK_EX | LOCK_NB) != 0) {
            std::abort();
        }
        // Never in place of another: a rename may replace an empty folder, such as a school that another start has
        // just emptied, which that start would then take away. Where one that could not be removed still has this
        // number, a longer one is taken.
        for (int taken = 0; m_lock < 0 && taken < 100; ++taken) {
            std::filesystem::path named =
                parent / ("kuralim-fuzz-" + std::to_string(::getpid()) + (taken > 0 ? std::to_string(taken) : ""));
            if (::renameat2(AT_FDCWD, starting.c_str(), AT_FDCWD, named.c_str(), RENAME_NOREPLACE) == 0) {
                m_lock = folder;
                m_path = std::move(named);
            } else if (errno != EEXIST) {
                break;
            }
        }
        if (m_lock < 0) {
            std::abort();
        }
    }
    ~SchoolFolder() { ::close(m_lock); }
    SchoolFolder(const SchoolFolder&) = delete;
    SchoolFolder& operator=(const SchoolFolder&) = delete;

    const std::filesystem::path& Native() const { return m_path; }

private:
    int m_lock = -1;
    std::filesystem::path m_path;
};

}  // namespace kuralim::fuzz
