#pragma once

#include "base/result.h"
#include "base/sjis.h"

// How a client shows that it knows a password without sending it: the server sends a fresh challenge for each try,
// and the client answers with HMAC-SHA-256 of the challenge's text under the password in its stored form.

namespace kuralim {

/// 32 bytes from the system's random source, as 64 lower-case hexadecimal digits; empty when it has none to give.
Sjis NewChallenge();

/// 64 lower-case hexadecimal digits. `storedPassword` is the encoded form, as in PASSWORD.TXT; empty for none. Fails
/// only where memory runs out.
Result<Sjis> PasswordProof(const Sjis& storedPassword, const Sjis& challenge);

/// Success where `proof` (hexadecimal digits in either case) answers `challenge` for `storedPassword`; EACCES where
/// it does not, and another failure, with its words, where no proof can be made to compare it with. Takes as long
/// wherever the proof differs.
Status CheckPasswordProof(const Sjis& proof, const Sjis& storedPassword, const Sjis& challenge);

}  // namespace kuralim
