// PBKDF2 (RFC 8018, section 5.2) with HMAC-SHA256 as its pseudorandom function.
#include "crypto/crypto_dispatch.h"
#include "crypto/crypto_internal.h"

#include <algorithm>

void PBKDF2_Iterate_Blockwise(const std::uint32_t inner[8], const std::uint32_t outer[8], std::uint32_t u[8],
                              std::uint32_t t[8], std::uint32_t count) {
    // Both HMAC passes hash one 32-byte message behind a key block: the message, the 0x80 terminator and the
    // length of key block plus message (96 bytes) in bits fill exactly one SHA-256 block.
    std::array<std::uint8_t, 64> block{};
    block[32] = 0x80;
    StoreBigEndian64(block.data() + 56, (64 + 32) * 8);
    std::array<std::uint32_t, 8> chain;
    for (std::uint32_t n = 0; n < count; ++n) {
        for (const std::uint32_t* start : {inner, outer}) {
            for (std::size_t i = 0; i < 8; ++i) {
                StoreBigEndian32(block.data() + 4 * i, u[i]);
            }
            std::copy_n(start, 8, chain.begin());
            SHA256_CompressBlocks_Reference(chain.data(), block.data(), 1);
            std::copy(chain.begin(), chain.end(), u);
        }
        for (std::size_t i = 0; i < 8; ++i) {
            t[i] ^= u[i];
        }
    }
    SecureWipe(block.data(), block.size());
    SecureWipe(chain.data(), sizeof(chain));
}

void PBKDF2_HMAC_SHA256_Into(TByteSpan password, TByteSpan salt, std::uint32_t iterations, std::uint8_t* out,
                             std::size_t dkLen) {
    const std::size_t blockCount = (dkLen + 31) / 32;
    if (blockCount == 0) {
        return;
    }
    // The padded key blocks depend only on the password: absorbing them once per derivation gives the same
    // output as rebuilding them for every HMAC.
    THMACKeyState keyState;
    TScopedWipe wipeKeyState(keyState);
    HMAC_SHA256_PrepareKey(password.data(), password.size(), keyState);

    TBytes saltAndIndex(salt.size() + 4);
    std::copy(salt.begin(), salt.end(), saltAndIndex.begin());
    TSHA256Digest digest; // U1 on the way in, T on the way out
    TScopedWipe wipeDigest(digest);
    std::array<std::uint32_t, 8> u;
    TScopedWipe wipeU(u);
    std::array<std::uint32_t, 8> t;
    TScopedWipe wipeT(t);

    std::size_t written = 0;
    for (std::size_t index = 1; index <= blockCount; ++index) {
        StoreBigEndian32(saltAndIndex.data() + salt.size(), static_cast<std::uint32_t>(index));
        digest = HMAC_SHA256_WithKeyState(keyState, saltAndIndex.data(), saltAndIndex.size());
        for (std::size_t i = 0; i < 8; ++i) {
            u[i] = LoadBigEndian32(digest.data() + 4 * i);
        }
        t = u;
        if (iterations > 1) {
            PBKDF2_Iterate(keyState.Inner.data(), keyState.Outer.data(), u.data(), t.data(), iterations - 1);
        }
        for (std::size_t i = 0; i < 8; ++i) {
            StoreBigEndian32(digest.data() + 4 * i, t[i]);
        }
        const std::size_t take = std::min<std::size_t>(digest.size(), dkLen - written);
        std::copy_n(digest.begin(), take, out + written);
        written += take;
    }
    WipeKernelStack();
}

TBytes PBKDF2_HMAC_SHA256(TByteSpan password, TByteSpan salt, std::uint32_t iterations, std::size_t dkLen) {
    TBytes derived(dkLen);
    PBKDF2_HMAC_SHA256_Into(password, salt, iterations, derived.data(), dkLen);
    return derived;
}
