#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/file.h"
#include "base/path.h"
#include "base/result.h"

namespace kuralim {

/// Opens `path`, which lies below `root`, for reading a file that others may have placed there: every classroom
/// account may write the shared folders, and a link or a second name would hand a caller any file this process may
/// read. No symbolic link is followed below `root` (`root` itself may be one), no ".." leaves it, and only a regular
/// file with a single name is taken. Whether `path` lies below `root` goes by the folders it leads through, not by its
/// spelling: through a link to `root` or another mount of it, with "//", "/./" or "..", it is held to the same rule.
/// What is refused for that reason fails with ELOOP, EXDEV, EISDIR, EINVAL or EMLINK, and the failure's message names
/// the file and why, which OnRefusedFile's teller is also given; a missing file fails as File::Open does.
Result<File> OpenBeneath(const Path& root, const Path& path);

/// The whole file, or its first `limit` bytes, opened as OpenBeneath does.
Result<Bytes> ReadFileBeneath(const Path& root, const Path& path, std::size_t limit = SIZE_MAX);

/// The folders that every classroom account may write (the shared folders), as this program reaches them. From then
/// on File::Open for reading, and all that reads through it, opens what lies below one of them as OpenBeneath does,
/// so that a note, a picture or a record there can never be a link to a password. Each folder is resolved now, to its
/// real path and to who it is on the disk (device and inode), and a file counts as below it by the folders its name
/// leads through, however it is spelt: a link to the folder, another mount of it, "//", "/./", ".." or a trailing "/"
/// change nothing. A folder missing now is looked for again at each use, in any case as every name is looked up, and
/// known the same way once it exists. A name whose way cannot be walked, so that it might lie below one, is refused.
/// A change in place there (File::Mode::Update) is held to the same rule as a read. Replaces what was set before; safe
/// from several threads.
void SetSharedFolders(const std::vector<Path>& folders);

/// Gives the words of every refusal for that reason to `tell`, from the thread that was refused, as long as it is set:
/// the administrator hears of a file that someone placed whichever caller met it. Nothing is told before.
void OnRefusedFile(std::function<void(const std::string& words)> tell);

/// Lets a test move the clock by which a folder counts as long unchanged, instead of waiting for it; zero restores
/// the real one. Safe from several threads.
void SetFolderClockAhead(std::chrono::seconds ahead);

/// How OpenBeneath walks the path: by the kernel where it can, else one name at a time, for older kernels.
enum class BeneathWalk { Kernel, StepByStep };

/// OpenBeneath with a chosen walk, so that both can be tried on one kernel.
Result<File> OpenBeneath(const Path& root, const Path& path, BeneathWalk walk);

}  // namespace kuralim
