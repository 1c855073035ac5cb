#include "base/sha256.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cerrno>

namespace kuralim {
namespace {

// OpenSSL wants a pointer even for no bytes, and an empty span may give none.
const unsigned char* Pointer(ByteView bytes) {
    static const unsigned char kNothing = 0;
    return bytes.empty() ? &kNothing : bytes.data();
}

// Only an exhausted memory makes these fail. A made-up digest would let a forged proof match one: the caller gets none.
Status HashFailed(const char* what) {
    return Status::Error(ENOMEM, std::string(what) + " failed");
}

}  // namespace

Result<Digest> Sha256(ByteView data) {
    Digest digest;
    unsigned int length = 0;
    if (EVP_Digest(Pointer(data), data.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != digest.size()) {
        return HashFailed("SHA-256");
    }
    return digest;
}

Result<Digest> HmacSha256(ByteView key, ByteView message) {
    Digest digest;
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), Pointer(key), static_cast<int>(key.size()), Pointer(message), message.size(), digest.data(),
             &length) == nullptr ||
        length != digest.size()) {
        return HashFailed("HMAC-SHA-256");
    }
    return digest;
}

bool SameDigest(const Digest& a, const Digest& b) {
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace kuralim
