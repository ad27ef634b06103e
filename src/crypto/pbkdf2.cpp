// PBKDF2 (RFC 8018, section 5.2) with HMAC-SHA256 as its pseudorandom function.
#include "crypto/crypto_dispatch.h"
#include "crypto/crypto_internal.h"

#include <algorithm>

namespace {

// One 32-byte message in a single SHA-256 block: the message, the 0x80 terminator, and the length of key block
// plus message (96 bytes) in bits. Both HMAC passes of an iteration hash exactly such a block.
struct TIterationBlock {
    std::array<std::uint8_t, 64> Block{};
    std::array<std::uint32_t, 8> Chain{};

    TIterationBlock() {
        Block[32] = 0x80;
        StoreBigEndian64(Block.data() + 56, (64 + 32) * 8);
    }

    std::uint8_t* Message() { return Block.data(); }

    // Message = HMAC(key, Message).
    void ApplyHmac(const THMACKeyState& keyState) {
        HashBlockFrom(keyState.Inner);
        HashBlockFrom(keyState.Outer);
    }

private:
    void HashBlockFrom(const std::array<std::uint32_t, 8>& start) {
        Chain = start;
        SHA256_CompressBlocks(Chain.data(), Block.data(), 1);
        for (std::size_t i = 0; i < Chain.size(); ++i) {
            StoreBigEndian32(Block.data() + 4 * i, Chain[i]);
        }
    }
};

} // namespace

void PBKDF2_HMAC_SHA256_Into(TByteSpan password, TByteSpan salt, std::uint32_t iterations, std::uint8_t* out,
                             std::size_t dkLen) {
    const std::size_t blockCount = (dkLen + 31) / 32;
    if (blockCount == 0) {
        return;
    }
    // The padded key blocks depend only on the password: absorbing them once per derivation gives the same
    // output as rebuilding them for every HMAC.
    THMACKeyState keyState;
    TWipeOnExit wipeKeyState(keyState);
    HMAC_SHA256_PrepareKey(password.data(), password.size(), keyState);

    TBytes saltAndIndex(salt.size() + 4);
    std::copy(salt.begin(), salt.end(), saltAndIndex.begin());
    TIterationBlock u;
    TWipeOnExit wipeU(u);
    TSHA256Digest t;
    TWipeOnExit wipeT(t);

    std::size_t written = 0;
    for (std::size_t index = 1; index <= blockCount; ++index) {
        StoreBigEndian32(saltAndIndex.data() + salt.size(), static_cast<std::uint32_t>(index));
        t = HMAC_SHA256_WithKeyState(keyState, saltAndIndex.data(), saltAndIndex.size());
        std::copy(t.begin(), t.end(), u.Message());
        for (std::uint32_t j = 2; j <= iterations; ++j) {
            u.ApplyHmac(keyState);
            for (std::size_t k = 0; k < t.size(); ++k) {
                t[k] ^= u.Message()[k];
            }
        }
        const std::size_t take = std::min<std::size_t>(t.size(), dkLen - written);
        std::copy_n(t.begin(), take, out + written);
        written += take;
    }
}

TBytes PBKDF2_HMAC_SHA256(TByteSpan password, TByteSpan salt, std::uint32_t iterations, std::size_t dkLen) {
    TBytes derived(dkLen);
    PBKDF2_HMAC_SHA256_Into(password, salt, iterations, derived.data(), dkLen);
    return derived;
}
