#include "base/sha256.h"

#include <gtest/gtest.h>
#include <openssl/crypto.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kuralim {
namespace {

std::string Hex(const Digest& digest) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : digest) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

Bytes FromHex(std::string_view hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

TEST(Sha256, GivesTheStandardDigestsAcrossBlockEnds) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& [message, digest] : cases) {
        EXPECT_EQ(Hex(*Sha256(AsBytes(message))), digest) << message.size();
    }
}

TEST(HmacSha256, GivesTheStandardValuesAlsoForLongKeys) {
    const std::string longKey(131, '\xaa');
    const struct {
        Bytes key;
        std::string message;
        std::string mac;
    } cases[] = {
        // A member without a stored password has an empty key.
        {Bytes{}, "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
        {Bytes(20, 0x0b), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {ToBytes("Jefe"), "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {Bytes(20, 0xaa), std::string(50, '\xdd'), "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {FromHex("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::string(50, '\xcd'),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {ToBytes(longKey), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {ToBytes(longKey),
         "This is a test using a larger than block-size key and a larger than block-size data. The key needs to be "
         "hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const auto& [key, message, mac] : cases) {
        EXPECT_EQ(Hex(*HmacSha256(key, AsBytes(message))), mac) << message;
    }
}

TEST(SameDigest, TellsEveryDifferingByte) {
    const Digest digest = *Sha256(AsBytes("abc"));
    EXPECT_TRUE(SameDigest(digest, *Sha256(AsBytes("abc"))));
    for (const std::size_t at : {std::size_t{0}, std::size_t{17}, digest.size() - 1}) {
        Digest other = digest;
        other[at] ^= 1;
        EXPECT_FALSE(SameDigest(digest, other)) << at;
    }
}

bool isMemoryOut = false;

void* Allocate(std::size_t size, const char*, int) {
    return isMemoryOut ? nullptr : std::malloc(size);
}

void* Reallocate(void* memory, std::size_t size, const char*, int) {
    return isMemoryOut ? nullptr : std::realloc(memory, size);
}

void Release(void* memory, const char*, int) {
    std::free(memory);
}

// Where memory runs out, the caller hears which hash failed; the program goes on and decides what to do.
TEST(Sha256DeathTest, WithoutMemoryFailsSayingWhichHash) {
    // In a fresh run of the tests, where libcrypto has not yet taken memory and so lets its allocator be changed.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (CRYPTO_set_mem_functions(Allocate, Reallocate, Release) != 1 || !Sha256(AsBytes("abc")) ||
                !HmacSha256(AsBytes("key"), AsBytes("abc"))) {
                std::exit(2);
            }
            isMemoryOut = true;
            const Result<Digest> hashed = Sha256(AsBytes("abc"));
            const Result<Digest> mac = HmacSha256(AsBytes("key"), AsBytes("abc"));
            isMemoryOut = false;
            std::fprintf(stderr, "%s; %s\n", hashed.Error().Message().c_str(), mac.Error().Message().c_str());
            std::exit(hashed || mac ? 1 : 0);
        },
        testing::ExitedWithCode(0), "SHA-256 failed; HMAC-SHA-256 failed");
}

}  // namespace
}  // namespace kuralim
