#pragma once

#include <poll.h>

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/descriptor.h"
#include "base/result.h"

// What the files of this layer share about system calls. Names here are as the disk spells them.

namespace kuralim::native {

/// Temporary files of replacements begin with this.
inline constexpr std::string_view kReplacementPrefix = ".kuralim-";

/// The result of a call that gives -1 and sets errno.
inline Status Check(long result) {
    return result < 0 ? Status::LastError() : Status();
}

/// Repeats a call that a signal interrupted.
template <class Call>
auto Retry(Call call) {
    auto result = call();
    while (result < 0 && errno == EINTR) {
        result = call();
    }
    return result;
}

/// Where a name lies below a shared folder: the folder, opened, and the names below it.
struct Beneath {
    Descriptor root;    ///< Closed if the folder could not be opened; errno tells why.
    std::string below;  ///< Without "." or empty names; empty for the folder itself.
    int unplaced = 0;   ///< Why the way could not be walked, so that the name is refused; zero if it could.
};

/// For `name` at or below a shared folder of SetSharedFolders, by the folders that it leads through, not by its
/// spelling: the first shared folder on its way and what remains. Where its way cannot be walked, so that it may lie
/// below one, it comes back unplaced.
std::optional<Beneath> FindBeneath(const std::string& name);

/// Refuses a change of `name` below a shared folder whose own folder is reached there through a symbolic link, which
/// would put the change somewhere else.
Status CheckReachedBeneath(const std::string& name);

/// For `name` below a shared folder, opens the folder that holds it as OpenBeneath would, so that a change made
/// relative to `reached` stays there even if someone swaps a folder for a link in the meantime. Leaves `reached`
/// closed for any other name. A link or a way out is refused as CheckReachedBeneath does; any other failure to open
/// is given as it is.
Status ReachFolderBeneath(const std::string& name, Descriptor& reached);

/// The last name of `name`.
std::string LeafOf(const std::string& name);

/// The folder that holds `name`; "." for a bare name.
std::string FolderOf(const std::string& name);

/// Without "." and "..", in the disk's order.
Result<std::vector<std::string>> ListNames(const std::string& folder);

/// Refuses what has no write permission for anybody, as the system would for every user but root.
Status CheckNotReadOnly(const std::string& name);

/// Fails with EEXIST rather than replace `to`.
Status RenameToNew(const std::string& from, const std::string& to);

/// RenameToNew relative to folders, as renameat takes them.
Status RenameToNewAt(int fromFolder, const std::string& from, int toFolder, const std::string& to);

/// Waits for poll events; false when the time has passed.
bool WaitFor(int descriptor, short events, std::chrono::milliseconds limit);
/// Waits for poll events on any of `watched`, whose `revents` tell which; false when the time has passed.
bool WaitFor(std::span<pollfd> watched, std::chrono::milliseconds limit);

}  // namespace kuralim::native
