#include "base/sha256.h"

#include <bit>

namespace kuralim {
namespace {

constexpr std::size_t kBlockSize = 64;

constexpr std::array<std::uint32_t, 64> kRounds = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

class Hasher {
public:
    void Add(ByteView data) {
        m_length += data.size();
        for (const std::uint8_t byte : data) {
            m_block[m_filled++] = byte;
            if (m_filled == kBlockSize) {
                Compress();
            }
        }
    }

    Digest Finish() {
        const std::uint64_t bits = m_length * 8;
        m_block[m_filled++] = 0x80;
        if (m_filled > kBlockSize - 8) {
            std::fill(m_block.begin() + static_cast<std::ptrdiff_t>(m_filled), m_block.end(), 0);
            Compress();
        }
        std::fill(m_block.begin() + static_cast<std::ptrdiff_t>(m_filled), m_block.end() - 8, 0);
        for (int i = 0; i < 8; ++i) {
            m_block[kBlockSize - 1 - static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (8 * i));
        }
        Compress();
        Digest digest;
        for (std::size_t i = 0; i < m_state.size(); ++i) {
            StoreBe32(&digest[4 * i], m_state[i]);
        }
        return digest;
    }

private:
    void Compress() {
        std::array<std::uint32_t, 64> w;
        for (std::size_t i = 0; i < 16; ++i) {
            w[i] = LoadBe32(&m_block[4 * i]);
        }
        for (std::size_t i = 16; i < 64; ++i) {
            const std::uint32_t s0 = std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        auto [a, b, c, d, e, f, g, h] = m_state;
        for (std::size_t i = 0; i < 64; ++i) {
            const std::uint32_t t1 =
                h + (std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRounds[i] + w[i];
            const std::uint32_t t2 =
                (std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        const std::array<std::uint32_t, 8> rounds = {a, b, c, d, e, f, g, h};
        for (std::size_t i = 0; i < m_state.size(); ++i) {
            m_state[i] += rounds[i];
        }
        m_filled = 0;
    }

    std::array<std::uint32_t, 8> m_state = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::array<std::uint8_t, kBlockSize> m_block = {};
    std::size_t m_filled = 0;
    std::uint64_t m_length = 0;
};

}  // namespace

Digest Sha256(ByteView data) {
    Hasher hasher;
    hasher.Add(data);
    return hasher.Finish();
}

Digest HmacSha256(ByteView key, ByteView message) {
    std::array<std::uint8_t, kBlockSize> padded = {};
    if (key.size() > kBlockSize) {
        const Digest hashed = Sha256(key);
        std::copy(hashed.begin(), hashed.end(), padded.begin());
    } else {
        std::copy(key.begin(), key.end(), padded.begin());
    }
    std::array<std::uint8_t, kBlockSize> pad;
    Hasher inner;
    for (std::size_t i = 0; i < kBlockSize; ++i) {
        pad[i] = padded[i] ^ 0x36;
    }
    inner.Add(pad);
    inner.Add(message);
    const Digest innerDigest = inner.Finish();
    Hasher outer;
    for (std::size_t i = 0; i < kBlockSize; ++i) {
        pad[i] = padded[i] ^ 0x5c;
    }
    outer.Add(pad);
    outer.Add(innerDigest);
    return outer.Finish();
}

bool SameDigest(const Digest& a, const Digest& b) {
    std::uint8_t difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference |= static_cast<std::uint8_t>(a[i] ^ b[i]);
    }
    return difference == 0;
}

}  // namespace kuralim
