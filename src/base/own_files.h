#pragma once

#include <string>

#include "base/descriptor.h"
#include "base/path.h"
#include "base/result.h"

namespace kuralim {

/// A file that this run of the program keeps, while it needs it, in a folder that its other programs share, such as
/// TEMP. Its name shows its owner, `prefix`, "~", the process number, "-", a number of this run's own and
/// `extension`, as "PRN~4711-1.TMP", and the file is locked while the object lives: a run that is killed cannot
/// remove its files, and the next one's RemoveLeftFiles does. Removed with the object.
class OwnFile {
public:
    /// Made empty, for this user alone.
    static Result<OwnFile> Make(const Path& folder, const Sjis& prefix, const Sjis& extension);
    /// The name that Make would give a file after `made` others; for the tests.
    static Sjis NameOf(const Sjis& prefix, int process, int made, const Sjis& extension);

    OwnFile(OwnFile&& other) noexcept = default;
    OwnFile& operator=(OwnFile&& other) noexcept;
    OwnFile(const OwnFile&) = delete;
    OwnFile& operator=(const OwnFile&) = delete;
    ~OwnFile();

    const Path& Where() const { return m_path; }

private:
    OwnFile(Path path, std::string native, Descriptor lock)
        : m_path(std::move(path)), m_native(std::move(native)), m_lock(std::move(lock)) {}
    void Remove();

    Path m_path;
    /// The name that removes it, made beforehand: it may go with a throw of a lack of memory.
    std::string m_native;
    /// Holds the lock; the file is written through descriptors of its own.
    Descriptor m_lock;
};

/// Removes from `folder` the files that OwnFile made there for runs of this user that have ended: those whose process
/// is gone and whose lock nobody holds, so never a file of a program that still runs, in this process namespace or in
/// another that shares the folder. A socket named as OwnFile names its files goes once nobody listens at it. With
/// `inner`, the folder of that name within `folder`, unless that is a link.
void RemoveLeftFiles(const Path& folder, const char* inner = nullptr);

}  // namespace kuralim
