#pragma once

#include <cstdint>

#include "base/path.h"
#include "base/result.h"
#include "base/sjis.h"

// PASSWORD.TXT, in each member's folder under HomePath: [Config] PassWord, the password in its stored form
// (formats/password.h), and Class, the class that a teacher has in charge. The server and the roster manager read
// and write it only here. The file is no cipher, so only the school's group may read it.

namespace kuralim {

inline constexpr char kPasswordFileName[] = "PASSWORD.TXT";

struct PasswordEntry {
    /// PassWord exactly as stored, at most kMaxStoredPassword bytes. Empty, or no key or no file, is no password.
    Sjis stored;
    /// Class as written: a grade, grade * 100 + class, or a class value; 0 or missing is none.
    std::int32_t classInCharge = 0;

    bool HasPassword() const { return !stored.empty(); }
};

/// The longest PassWord that counts; the rest of a longer one is cut off, as when it is written.
inline constexpr std::size_t kMaxStoredPassword = 63;

/// The entry in `memberFolder`. A file that is missing is an entry without a password; one that is there but cannot
/// be read (a folder, a link that leads nowhere, a failing disk) is an error, since nobody can tell whether it holds
/// a password: whoever reads it must treat the member as one whose password is unknown.
Result<PasswordEntry> ReadPasswordFile(const Path& memberFolder);

/// Writes PassWord, cut to kMaxStoredPassword bytes, making the folder if it is not there. An empty text stays as an
/// empty key, which is no password.
Status WriteStoredPassword(const Path& memberFolder, const Sjis& stored);
/// Writes Class, making the folder as above, or removes it for a value of 0 or less.
Status WriteClassInCharge(const Path& memberFolder, std::int32_t classInCharge);

}  // namespace kuralim
