#pragma once

#include <array>

#include "base/bytes.h"
#include "base/result.h"

namespace kuralim {

using Digest = std::array<std::uint8_t, 32>;

/// SHA-256, from libcrypto. Fails only when memory runs out, saying which hash failed.
Result<Digest> Sha256(ByteView data);
/// HMAC with SHA-256; fails as Sha256 does.
Result<Digest> HmacSha256(ByteView key, ByteView message);

/// Whether two digests are equal, in a time that does not depend on where they differ.
bool SameDigest(const Digest& a, const Digest& b);

}  // namespace kuralim
