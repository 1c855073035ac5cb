#include "formats/password_proof.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <optional>

#include "base/sha256.h"

namespace kuralim {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::size_t kChallengeBytes = 32;

Sjis HexOf(ByteView bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 15];
    }
    return Sjis::FromBytes(text);
}

Result<Digest> ProofDigest(const Sjis& storedPassword, const Sjis& challenge) {
    return HmacSha256(storedPassword.View(), challenge.View());
}

int HexValue(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return -1;
}

std::optional<Digest> DigestOf(const Sjis& hex) {
    const std::string& digits = hex.Raw();
    Digest digest;
    if (digits.size() != 2 * digest.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < digest.size(); ++i) {
        const int high = HexValue(digits[2 * i]);
        const int low = HexValue(digits[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        digest[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return digest;
}

}  // namespace

Sjis NewChallenge() {
    std::array<std::uint8_t, kChallengeBytes> random;
    std::size_t filled = 0;
    while (filled < random.size()) {
        const ssize_t got = getrandom(random.data() + filled, random.size() - filled, 0);
        if (got < 0 && errno != EINTR) {
            return {};
        }
        filled += got > 0 ? static_cast<std::size_t>(got) : 0;
    }
    return HexOf(random);
}

Result<Sjis> PasswordProof(const Sjis& storedPassword, const Sjis& challenge) {
    const Result<Digest> digest = ProofDigest(storedPassword, challenge);
    return digest ? Result<Sjis>(HexOf(*digest)) : digest.Error();
}

Status CheckPasswordProof(const Sjis& proof, const Sjis& storedPassword, const Sjis& challenge) {
    const Result<Digest> expected = ProofDigest(storedPassword, challenge);
    if (!expected) {
        return expected.Error();
    }
    const std::optional<Digest> given = DigestOf(proof);
    return given && SameDigest(*given, *expected) ? Status() : Status::Error(EACCES);
}

}  // namespace kuralim
