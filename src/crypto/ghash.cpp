// GHASH multiplication in GF(2^128) (NIST SP 800-38D, algorithm 1) and the portable GHASH over whole blocks.
#include "crypto/crypto_dispatch.h"
#include "crypto/crypto_internal.h"

namespace {

std::uint64_t LoadBigEndian64(const std::uint8_t* p) {
    return (std::uint64_t{LoadBigEndian32(p)} << 32) | LoadBigEndian32(p + 4);
}

} // namespace

// The bitwise algorithm on two 64-bit halves (bit 0 of the block is the top bit of the high half). Masks instead
// of branches keep the running time independent of the hash subkey; the result is the same.
void GCM_GFMultiply(const std::uint8_t x[16], const std::uint8_t y[16], std::uint8_t product[16]) {
    const std::uint64_t xHigh = LoadBigEndian64(x);
    const std::uint64_t xLow = LoadBigEndian64(x + 8);
    std::uint64_t vHigh = LoadBigEndian64(y);
    std::uint64_t vLow = LoadBigEndian64(y + 8);
    std::uint64_t zHigh = 0;
    std::uint64_t zLow = 0;
    for (int i = 0; i < 128; ++i) {
        const std::uint64_t bit = i < 64 ? (xHigh >> (63 - i)) & 1 : (xLow >> (127 - i)) & 1;
        const std::uint64_t take = 0 - bit;
        zHigh ^= vHigh & take;
        zLow ^= vLow & take;
        const std::uint64_t reduce = 0 - (vLow & 1);
        vLow = (vLow >> 1) | (vHigh << 63);
        vHigh = (vHigh >> 1) ^ (0xe100000000000000ULL & reduce);
    }
    StoreBigEndian64(product, zHigh);
    StoreBigEndian64(product + 8, zLow);
}

void GHASH_Update_Reference(std::uint8_t y[16], const std::uint8_t h[16], const std::uint8_t* data, std::size_t len) {
    for (std::size_t offset = 0; offset + 16 <= len; offset += 16) {
        for (std::size_t j = 0; j < 16; ++j) {
            y[j] ^= data[offset + j];
        }
        GCM_GFMultiply(y, h, y);
    }
}
