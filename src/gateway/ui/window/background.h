#pragma once

#include <functional>

namespace kuralim::gateway {

/// Does `work` on a thread of its own and returns when it is done. Meanwhile the windows are painted and take input,
/// so the caller disables whatever must not be used.
void RunInBackground(const std::function<void()>& work);

}  // namespace kuralim::gateway
