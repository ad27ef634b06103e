// Constant-time GHASH for processors without a carry-less multiply instruction.
//
// Technique: integer multiplication with holes. A carry-less product is an integer product without carries. Split
// each 64-bit operand into five parts that keep only every fifth bit (bit positions i, i+5, i+10, ... for part
// i). In the integer product of two such parts, each result column that matters is the sum of at most 13 one-bit
// terms, which fits in the four-bit hole up to the next column that matters; so the bit at that column is the
// parity of the terms, which is exactly the carry-less product bit. The 25 part products, XORed together and masked
// to their columns, give the full 128-bit carry-less product of two 64-bit words. Three such products (Karatsuba)
// give the 256-bit product of two field elements, which is then reduced modulo x^128 + x^7 + x^2 + x + 1.
//
// Why it is constant-time: 64x64->128-bit integer multiplication runs in fixed time on the processors this
// program targets (x86-64 MUL/MULX, AArch64 MUL/UMULH), and everything else is shifts, masks and XORs on fixed
// positions: no table, no branch and no memory address depends on H or the data.
//
// Bit order: GCM numbers the bits of a block from the most significant bit of byte 0. Loading the two halves of a
// block big-endian gives the bit-reversed polynomial; the product of two reversed polynomials is the reversed
// product shifted right by one bit, which the shift before the reduction undoes.
#include "crypto/accel_kernels.h"

#include <cstring>

namespace {

__extension__ typedef unsigned __int128 TWide;

constexpr std::uint64_t kPartMasks[5] = {0x1084210842108421ULL, 0x2108421084210842ULL, 0x4210842108421084ULL,
                                         0x8421084210842108ULL, 0x0842108421084210ULL};

// Bits 0..127 whose position is r modulo 5.
constexpr TWide ColumnMask(int r) {
    TWide mask = 0;
    for (int bit = r; bit < 128; bit += 5) {
        mask |= TWide{1} << bit;
    }
    return mask;
}

constexpr TWide kColumnMasks[5] = {ColumnMask(0), ColumnMask(1), ColumnMask(2), ColumnMask(3), ColumnMask(4)};

inline void SplitIntoParts(std::uint64_t x, std::uint64_t parts[5]) {
    for (int i = 0; i < 5; ++i) {
        parts[i] = x & kPartMasks[i];
    }
}

// Carry-less 64 x 64 -> 128-bit product of x and the word whose parts are yp.
inline TWide CarrylessMultiply(std::uint64_t x, const std::uint64_t yp[5]) {
    std::uint64_t xp[5];
    SplitIntoParts(x, xp);
    TWide result = 0;
#pragma GCC unroll 5
    for (int r = 0; r < 5; ++r) {
        TWide column = 0;
#pragma GCC unroll 5
        for (int i = 0; i < 5; ++i) {
            column ^= TWide{xp[i]} * yp[(r - i + 5) % 5];
        }
        result |= column & kColumnMasks[r];
    }
    return result;
}

struct TFieldElement {
    std::uint64_t High; // bytes 0..7, big-endian
    std::uint64_t Low;  // bytes 8..15, big-endian
};

inline std::uint64_t LoadBigEndian64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) {
        v = (v << 8) | p[i];
    }
    return v;
}

inline void StoreBigEndian64(std::uint8_t* p, std::uint64_t v) {
    for (int i = 7; i >= 0; --i) {
        p[i] = static_cast<std::uint8_t>(v);
        v >>= 8;
    }
}

inline TFieldElement LoadElement(const std::uint8_t* p) {
    return {LoadBigEndian64(p), LoadBigEndian64(p + 8)};
}

// The operand H split into parts once per call: its high half, its low half and their sum (the Karatsuba middle
// term).
struct THashKey {
    std::uint64_t High[5];
    std::uint64_t Low[5];
    std::uint64_t Sum[5];
};

inline TFieldElement Multiply(TFieldElement a, const THashKey& h) {
    const TWide high = CarrylessMultiply(a.High, h.High);
    const TWide low = CarrylessMultiply(a.Low, h.Low);
    const TWide middle = CarrylessMultiply(a.High ^ a.Low, h.Sum) ^ high ^ low;

    // The 256-bit product as four words, p3 the most significant.
    std::uint64_t p3 = static_cast<std::uint64_t>(high >> 64);
    std::uint64_t p2 = static_cast<std::uint64_t>(high) ^ static_cast<std::uint64_t>(middle >> 64);
    std::uint64_t p1 = static_cast<std::uint64_t>(low >> 64) ^ static_cast<std::uint64_t>(middle);
    std::uint64_t p0 = static_cast<std::uint64_t>(low);

    // Undo the one-bit offset of reflected multiplication.
    p3 = (p3 << 1) | (p2 >> 63);
    p2 = (p2 << 1) | (p1 >> 63);
    p1 = (p1 << 1) | (p0 >> 63);
    p0 <<= 1;

    // Fold the low 128 bits (the coefficients of x^128 and up) back with x^128 = x^7 + x^2 + x + 1.
    p2 ^= p0 ^ (p0 >> 1) ^ (p0 >> 2) ^ (p0 >> 7);
    p1 ^= (p0 << 63) ^ (p0 << 62) ^ (p0 << 57);
    p3 ^= p1 ^ (p1 >> 1) ^ (p1 >> 2) ^ (p1 >> 7);
    p2 ^= (p1 << 63) ^ (p1 << 62) ^ (p1 << 57);
    return {p3, p2};
}

} // namespace

void GHASH_Update_CT(std::uint8_t y[16], const std::uint8_t h[16], const std::uint8_t* data, std::size_t len) {
    THashKey key;
    {
        const TFieldElement hash = LoadElement(h);
        SplitIntoParts(hash.High, key.High);
        SplitIntoParts(hash.Low, key.Low);
        SplitIntoParts(hash.High ^ hash.Low, key.Sum);
    }
    TFieldElement acc = LoadElement(y);
    while (len > 0) {
        std::uint8_t chunk[16] = {};
        const std::size_t take = len < 16 ? len : 16;
        std::memcpy(chunk, data, take);
        const TFieldElement block = LoadElement(chunk);
        acc = Multiply({acc.High ^ block.High, acc.Low ^ block.Low}, key);
        data += take;
        len -= take;
    }
    StoreBigEndian64(y, acc.High);
    StoreBigEndian64(y + 8, acc.Low);
    SecureWipe(&key, sizeof(key));
}
