#pragma once

#include <cstddef>
#include <functional>

namespace kuralim {

/// Asked before a large block of memory is looked for; false stands in for a lack of it.
using MemoryGuard = std::function<bool(std::size_t bytes)>;

/// Lets a test stand in a lack of memory, for all threads. An empty guard restores the real one.
void SetMemoryGuard(MemoryGuard guard);

/// Whether a block of `bytes` can be had now: one is taken and given back. For work handed to a library that ends the
/// program where its own allocation fails, so that the lack is found before and told.
bool HasMemoryFor(std::size_t bytes);

}  // namespace kuralim
