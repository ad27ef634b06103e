// Portable SHA-256 compression, fully unrolled, and the PBKDF2 iteration loop on top of it.
//
// The loop keeps the message as schedule words: each iteration hashes the 32-byte previous digest behind the
// fixed pad block, so the second block is the digest, one padding word, six zero words and the length 768. Those
// constant words are known at compile time and the compiler folds them out of the message schedule. The HMAC key
// blocks were absorbed once by the caller (their chaining values are `inner` and `outer`), so each iteration is
// exactly two compressions.
//
// The message schedules stay local to the compressions so that the compiler keeps them in registers: an array
// wiped here would have to live in memory and costs a fifth of the speed. What the registers spill is wiped by
// the engine's entry points with WipeKernelStack, once per derivation.
#include "crypto/accel_kernels.h"
#include "crypto/sha256_constants.h"

namespace {

inline std::uint32_t Rotr(std::uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}
inline std::uint32_t BigSigma0(std::uint32_t x) {
    return Rotr(x, 2) ^ Rotr(x, 13) ^ Rotr(x, 22);
}
inline std::uint32_t BigSigma1(std::uint32_t x) {
    return Rotr(x, 6) ^ Rotr(x, 11) ^ Rotr(x, 25);
}
inline std::uint32_t SmallSigma0(std::uint32_t x) {
    return Rotr(x, 7) ^ Rotr(x, 18) ^ (x >> 3);
}
inline std::uint32_t SmallSigma1(std::uint32_t x) {
    return Rotr(x, 17) ^ Rotr(x, 19) ^ (x >> 10);
}

// One compression of the sixteen words in w (overwritten: the schedule is extended in place, sixteen words at a
// time) into state. Always inlined, so constant message words fold away where the caller has them.
__attribute__((always_inline)) inline void CompressWords(std::uint32_t state[8], std::uint32_t w[16]) {
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
#pragma GCC unroll 64
    for (int i = 0; i < 64; ++i) {
        if (i >= 16) {
            w[i & 15] += SmallSigma1(w[(i - 2) & 15]) + w[(i - 7) & 15] + SmallSigma0(w[(i - 15) & 15]);
        }
        const std::uint32_t t1 = h + BigSigma1(e) + ((e & f) ^ (~e & g)) + SHA256_RoundConstants[i] + w[i & 15];
        const std::uint32_t t2 = BigSigma0(a) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

// The second block of an HMAC-SHA256 hash over a 32-byte message, starting from the keyed chaining value.
__attribute__((always_inline)) inline void HashDigestBlock(const std::uint32_t keyed[8], std::uint32_t digest[8]) {
    std::uint32_t w[16] = {digest[0],   digest[1], digest[2], digest[3], digest[4], digest[5], digest[6], digest[7],
                           0x80000000u, 0,         0,         0,         0,         0,         0,         768};
    for (int i = 0; i < 8; ++i) {
        digest[i] = keyed[i];
    }
    CompressWords(digest, w);
}

} // namespace

void SHA256_CompressBlocks_Unrolled(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t count) {
    for (; count > 0; --count, blocks += 64) {
        std::uint32_t w[16];
        for (int i = 0; i < 16; ++i) {
            const std::uint8_t* p = blocks + 4 * i;
            w[i] = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
        }
        CompressWords(state, w);
    }
}

void PBKDF2_Iterate_Portable(const std::uint32_t inner[8], const std::uint32_t outer[8], std::uint32_t u[8],
                             std::uint32_t t[8], std::uint32_t count) {
    for (; count > 0; --count) {
        HashDigestBlock(inner, u);
        HashDigestBlock(outer, u);
        for (int i = 0; i < 8; ++i) {
            t[i] ^= u[i];
        }
    }
}
