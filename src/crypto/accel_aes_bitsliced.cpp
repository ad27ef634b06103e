// Constant-time AES-256 for processors without AES-NI: a bitsliced implementation.
//
// Technique. Eight blocks are processed together, transposed so that register plane b holds bit b of every
// state byte of every block (64 bits per plane and 64-bit lane: four blocks of sixteen bytes, each block in its
// own 16-bit field, byte n of the block at bit n). The S-box is then not a table but a Boolean circuit of 32 ANDs
// and 81 XOR/XNORs over the eight planes (Boyar, Matthews and Peralta, "A very compact S-box for AES", the
// tower-field circuit of 113 gates), evaluated for all 128 bytes at once. ShiftRows and MixColumns are fixed bit
// permutations inside each 16-bit field, done with constant shifts and masks, and xtime is a rewiring of the
// planes. The transposition in and out is a fixed sequence of masked swaps.
//
// Why it is constant-time: the instruction stream is the same for every key and every block. No memory address
// depends on key or data (there is no table at all), and no branch or loop bound depends on anything but the
// public length. The key expansion uses the same circuit for SubWord, on one word at a time.
//
// The planes are GCC/Clang vector types of two 64-bit lanes, which the compiler maps onto whatever SIMD the
// target baseline has (SSE2 on x86-64, NEON on AArch64) or onto plain integer code elsewhere.
#include "crypto/accel_kernels.h"

#include <cstring>

namespace {

typedef std::uint64_t TPlane __attribute__((vector_size(16)));
constexpr int kLanes = 2;
constexpr int kBatchBlocks = 4 * kLanes;
constexpr int kBatchBytes = 16 * kBatchBlocks;

inline TPlane Splat(std::uint64_t value) {
    TPlane plane{};
    return plane + value;
}

// Replicates a 16-bit pattern into all four 16-bit fields of a 64-bit lane.
constexpr std::uint64_t Fields(std::uint64_t pattern) {
    return pattern * 0x0001000100010001ULL;
}

// ---- S-box circuit ------------------------------------------------------------------------------------------
// q[b] is the plane of bit b (b = 0 the least significant). The circuit names its inputs U0 (the top bit) to U7
// and its outputs S0 (the top bit) to S7.
template <typename T> inline void SubBytesCircuit(T q[8]) {
    const T U0 = q[7], U1 = q[6], U2 = q[5], U3 = q[4], U4 = q[3], U5 = q[2], U6 = q[1], U7 = q[0];

    // Linear top layer.
    const T y14 = U3 ^ U5;
    const T y13 = U0 ^ U6;
    const T y9 = U0 ^ U3;
    const T y8 = U0 ^ U5;
    const T t0 = U1 ^ U2;
    const T y1 = t0 ^ U7;
    const T y4 = y1 ^ U3;
    const T y12 = y13 ^ y14;
    const T y2 = y1 ^ U0;
    const T y5 = y1 ^ U6;
    const T y3 = y5 ^ y8;
    const T t1 = U4 ^ y12;
    const T y15 = t1 ^ U5;
    const T y20 = t1 ^ U1;
    const T y6 = y15 ^ U7;
    const T y10 = y15 ^ t0;
    const T y11 = y20 ^ y9;
    const T y7 = U7 ^ y11;
    const T y17 = y10 ^ y11;
    const T y19 = y10 ^ y8;
    const T y16 = t0 ^ y11;
    const T y21 = y13 ^ y16;
    const T y18 = U0 ^ y16;

    // Non-linear middle: inversion in GF(2^8) through GF(2^4).
    const T t2 = y12 & y15;
    const T t3 = y3 & y6;
    const T t4 = t3 ^ t2;
    const T t5 = y4 & U7;
    const T t6 = t5 ^ t2;
    const T t7 = y13 & y16;
    const T t8 = y5 & y1;
    const T t9 = t8 ^ t7;
    const T t10 = y2 & y7;
    const T t11 = t10 ^ t7;
    const T t12 = y9 & y11;
    const T t13 = y14 & y17;
    const T t14 = t13 ^ t12;
    const T t15 = y8 & y10;
    const T t16 = t15 ^ t12;
    const T t17 = t4 ^ y20;
    const T t18 = t6 ^ t16;
    const T t19 = t9 ^ t14;
    const T t20 = t11 ^ t16;
    const T t21 = t17 ^ t14;
    const T t22 = t18 ^ y19;
    const T t23 = t19 ^ y21;
    const T t24 = t20 ^ y18;
    const T t25 = t21 ^ t22;
    const T t26 = t21 & t23;
    const T t27 = t24 ^ t26;
    const T t28 = t25 & t27;
    const T t29 = t28 ^ t22;
    const T t30 = t23 ^ t24;
    const T t31 = t22 ^ t26;
    const T t32 = t31 & t30;
    const T t33 = t32 ^ t24;
    const T t34 = t23 ^ t33;
    const T t35 = t27 ^ t33;
    const T t36 = t24 & t35;
    const T t37 = t36 ^ t34;
    const T t38 = t27 ^ t36;
    const T t39 = t29 & t38;
    const T t40 = t25 ^ t39;
    const T t41 = t40 ^ t37;
    const T t42 = t29 ^ t33;
    const T t43 = t29 ^ t40;
    const T t44 = t33 ^ t37;
    const T t45 = t42 ^ t41;
    const T z0 = t44 & y15;
    const T z1 = t37 & y6;
    const T z2 = t33 & U7;
    const T z3 = t43 & y16;
    const T z4 = t40 & y1;
    const T z5 = t29 & y7;
    const T z6 = t42 & y11;
    const T z7 = t45 & y17;
    const T z8 = t41 & y10;
    const T z9 = t44 & y12;
    const T z10 = t37 & y3;
    const T z11 = t33 & y4;
    const T z12 = t43 & y13;
    const T z13 = t40 & y5;
    const T z14 = t29 & y2;
    const T z15 = t42 & y9;
    const T z16 = t45 & y14;
    const T z17 = t41 & y8;

    // Linear bottom layer, with the affine constant 0x63 as the four XNORs.
    const T tc1 = z15 ^ z16;
    const T tc2 = z10 ^ tc1;
    const T tc3 = z9 ^ tc2;
    const T tc4 = z0 ^ z2;
    const T tc5 = z1 ^ z0;
    const T tc6 = z3 ^ z4;
    const T tc7 = z12 ^ tc4;
    const T tc8 = z7 ^ tc6;
    const T tc9 = z8 ^ tc7;
    const T tc10 = tc8 ^ tc9;
    const T tc11 = tc6 ^ tc5;
    const T tc12 = z3 ^ z5;
    const T tc13 = z13 ^ tc1;
    const T tc14 = tc4 ^ tc12;
    const T S3 = tc3 ^ tc11;
    const T tc16 = z6 ^ tc8;
    const T tc17 = z14 ^ tc10;
    const T tc18 = tc13 ^ tc14;
    const T S7 = ~(z12 ^ tc18);
    const T tc20 = z15 ^ tc16;
    const T tc21 = tc2 ^ z11;
    const T S0 = tc3 ^ tc16;
    const T S6 = ~(tc10 ^ tc18);
    const T S4 = tc14 ^ S3;
    const T S1 = ~(S3 ^ tc16);
    const T tc26 = tc17 ^ tc20;
    const T S2 = ~(tc26 ^ z17);
    const T S5 = tc21 ^ tc17;

    q[7] = S0;
    q[6] = S1;
    q[5] = S2;
    q[4] = S3;
    q[3] = S4;
    q[2] = S5;
    q[1] = S6;
    q[0] = S7;
}

// ---- Transposition between blocks and planes ----------------------------------------------------------------
template <typename T> inline void SwapMove(T& a, T& b, std::uint64_t mask, int shift) {
    const T t = ((a >> shift) ^ b) & Splat(mask);
    b ^= t;
    a ^= t << shift;
}

template <typename T> inline void SwapMoveSelf(T& a, std::uint64_t mask, int shift) {
    const T t = ((a >> shift) ^ a) & Splat(mask);
    a ^= t ^ (t << shift);
}

// Transposes the 8x8 bit matrix in each 64-bit lane (bit 8r+c <-> bit 8c+r), then the 8x8 byte matrix across
// the eight words. Both steps are involutions, so the same call in the other order undoes it.
inline void TransposeBits(TPlane x[8]) {
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        SwapMoveSelf(x[i], 0x00AA00AA00AA00AAULL, 7);
        SwapMoveSelf(x[i], 0x0000CCCC0000CCCCULL, 14);
        SwapMoveSelf(x[i], 0x00000000F0F0F0F0ULL, 28);
    }
}

inline void TransposeBytes(TPlane x[8]) {
#pragma GCC unroll 8
    for (int i = 0; i < 4; ++i) {
        SwapMove(x[i], x[i + 4], 0x00000000FFFFFFFFULL, 32);
    }
    SwapMove(x[0], x[2], 0x0000FFFF0000FFFFULL, 16);
    SwapMove(x[1], x[3], 0x0000FFFF0000FFFFULL, 16);
    SwapMove(x[4], x[6], 0x0000FFFF0000FFFFULL, 16);
    SwapMove(x[5], x[7], 0x0000FFFF0000FFFFULL, 16);
    SwapMove(x[0], x[1], 0x00FF00FF00FF00FFULL, 8);
    SwapMove(x[2], x[3], 0x00FF00FF00FF00FFULL, 8);
    SwapMove(x[4], x[5], 0x00FF00FF00FF00FFULL, 8);
    SwapMove(x[6], x[7], 0x00FF00FF00FF00FFULL, 8);
}

inline std::uint64_t Load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline void Store64(std::uint8_t* p, std::uint64_t v) {
    std::memcpy(p, &v, 8);
}

// kBatchBlocks blocks (kBatchBytes bytes) to planes: lane l takes blocks 4l .. 4l+3.
inline void Pack(const std::uint8_t* blocks, TPlane q[8]) {
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
#pragma GCC unroll 8
        for (int l = 0; l < kLanes; ++l) {
            q[i][l] = Load64(blocks + 64 * l + 8 * i);
        }
    }
    TransposeBits(q);
    TransposeBytes(q);
}

inline void Unpack(TPlane q[8], std::uint8_t* blocks) {
    TransposeBytes(q);
    TransposeBits(q);
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
#pragma GCC unroll 8
        for (int l = 0; l < kLanes; ++l) {
            Store64(blocks + 64 * l + 8 * i, q[i][l]);
        }
    }
}

// ---- The round functions on planes --------------------------------------------------------------------------
// Inside a 16-bit field, byte n = row (n mod 4) of column (n div 4) sits at bit n.
inline TPlane ShiftRowsPlane(TPlane x) {
    return (x & Splat(Fields(0x1111))) | ((x >> 4) & Splat(Fields(0x0222))) | ((x << 12) & Splat(Fields(0x2000))) |
           ((x >> 8) & Splat(Fields(0x0044))) | ((x << 8) & Splat(Fields(0x4400))) |
           ((x >> 12) & Splat(Fields(0x0008))) | ((x << 4) & Splat(Fields(0x8880)));
}

// Row r of each column takes row r+1 (mod 4) of the same column.
inline TPlane RotateRowsByOne(TPlane x) {
    return ((x >> 1) & Splat(Fields(0x7777))) | ((x << 3) & Splat(Fields(0x8888)));
}

inline TPlane RotateRowsByTwo(TPlane x) {
    return ((x >> 2) & Splat(Fields(0x3333))) | ((x << 2) & Splat(Fields(0xCCCC)));
}

// a'_r = xtime(a_r ^ a_{r+1}) ^ a_{r+1} ^ a_{r+2} ^ a_{r+3}
inline void MixColumns(TPlane q[8]) {
    TPlane next[8];
    TPlane u[8];
#pragma GCC unroll 8
    for (int b = 0; b < 8; ++b) {
        next[b] = RotateRowsByOne(q[b]);
        u[b] = q[b] ^ next[b];
    }
    const TPlane xt[8] = {u[7], u[0] ^ u[7], u[1], u[2] ^ u[7], u[3] ^ u[7], u[4], u[5], u[6]};
#pragma GCC unroll 8
    for (int b = 0; b < 8; ++b) {
        q[b] = xt[b] ^ next[b] ^ RotateRowsByTwo(u[b]);
    }
}

struct TBitslicedKeys {
    TPlane Round[15][8];
};

// Every block of the batch gets the same round key, so the key is packed from kBatchBlocks copies.
void PackRoundKeys(const TAES256RoundKeys& roundKeys, TBitslicedKeys& keys) {
    std::uint8_t copies[kBatchBytes];
    for (int r = 0; r < 15; ++r) {
        for (int c = 0; c < 4; ++c) {
            const std::uint32_t w = roundKeys[4 * r + c];
            for (int blk = 0; blk < kBatchBlocks; ++blk) {
                std::uint8_t* p = copies + 16 * blk + 4 * c;
                p[0] = static_cast<std::uint8_t>(w >> 24);
                p[1] = static_cast<std::uint8_t>(w >> 16);
                p[2] = static_cast<std::uint8_t>(w >> 8);
                p[3] = static_cast<std::uint8_t>(w);
            }
        }
        Pack(copies, keys.Round[r]);
    }
    SecureWipe(copies, sizeof(copies));
}

inline void AddRoundKey(TPlane q[8], const TPlane key[8]) {
#pragma GCC unroll 8
    for (int b = 0; b < 8; ++b) {
        q[b] ^= key[b];
    }
}

inline void EncryptPlanes(const TBitslicedKeys& keys, TPlane q[8]) {
    for (int r = 0; r < 13; ++r) {
        AddRoundKey(q, keys.Round[r]);
        SubBytesCircuit(q);
#pragma GCC unroll 8
        for (int b = 0; b < 8; ++b) {
            q[b] = ShiftRowsPlane(q[b]);
        }
        MixColumns(q);
    }
    AddRoundKey(q, keys.Round[13]);
    SubBytesCircuit(q);
#pragma GCC unroll 8
    for (int b = 0; b < 8; ++b) {
        q[b] = ShiftRowsPlane(q[b]);
    }
    AddRoundKey(q, keys.Round[14]);
}

// Encrypts kBatchBlocks blocks in place.
inline void EncryptBatch(const TBitslicedKeys& keys, std::uint8_t* blocks) {
    TPlane q[8];
    Pack(blocks, q);
    EncryptPlanes(keys, q);
    Unpack(q, blocks);
    SecureWipe(q, sizeof(q));
}

// SubWord for the key expansion: the four bytes of a word through the same circuit.
std::uint32_t SubWord(std::uint32_t word) {
    std::uint32_t q[8];
#pragma GCC unroll 8
    for (int b = 0; b < 8; ++b) {
        q[b] = (word >> b) & 0x01010101u;
    }
    SubBytesCircuit(q);
    std::uint32_t result = 0;
#pragma GCC unroll 8
    for (int b = 0; b < 8; ++b) {
        result |= (q[b] & 0x01010101u) << b;
    }
    SecureWipe(q, sizeof(q));
    return result;
}

constexpr std::uint8_t kRoundConstants[7] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40};

} // namespace

void AES256_ExpandKeyInto_Bitsliced(const TAES256Key& key, TAES256RoundKeys& roundKeys) {
    TAES256RoundKeys& w = roundKeys;
    for (int i = 0; i < 8; ++i) {
        w[i] = (std::uint32_t{key[4 * i]} << 24) | (std::uint32_t{key[4 * i + 1]} << 16) |
               (std::uint32_t{key[4 * i + 2]} << 8) | key[4 * i + 3];
    }
    for (int i = 8; i < 60; ++i) {
        std::uint32_t t = w[i - 1];
        if (i % 8 == 0) {
            t = SubWord((t << 8) | (t >> 24)) ^ (std::uint32_t{kRoundConstants[i / 8 - 1]} << 24);
        } else if (i % 8 == 4) {
            t = SubWord(t);
        }
        w[i] = w[i - 8] ^ t;
    }
}

void AES256_EncryptBlock_Bitsliced(const TAES256RoundKeys& roundKeys, const std::uint8_t in[16], std::uint8_t out[16]) {
    TBitslicedKeys keys;
    PackRoundKeys(roundKeys, keys);
    std::uint8_t batch[kBatchBytes] = {};
    std::memcpy(batch, in, 16);
    EncryptBatch(keys, batch);
    std::memcpy(out, batch, 16);
    SecureWipe(batch, sizeof(batch));
    SecureWipe(&keys, sizeof(keys));
}

void GCM_CtrXor_Bitsliced(const TAES256RoundKeys& roundKeys, std::uint8_t counter[16], const std::uint8_t* in,
                          std::uint8_t* out, std::size_t len) {
    TBitslicedKeys keys;
    PackRoundKeys(roundKeys, keys);
    std::uint32_t ctr = (std::uint32_t{counter[12]} << 24) | (std::uint32_t{counter[13]} << 16) |
                        (std::uint32_t{counter[14]} << 8) | counter[15];
    std::uint8_t keystream[kBatchBytes];
    std::uint32_t used = 0;
    while (len > 0) {
        for (int blk = 0; blk < kBatchBlocks; ++blk) {
            std::uint8_t* p = keystream + 16 * blk;
            std::memcpy(p, counter, 12);
            p[12] = static_cast<std::uint8_t>(ctr >> 24);
            p[13] = static_cast<std::uint8_t>(ctr >> 16);
            p[14] = static_cast<std::uint8_t>(ctr >> 8);
            p[15] = static_cast<std::uint8_t>(ctr);
            ++ctr;
        }
        EncryptBatch(keys, keystream);
        const std::size_t take = len < kBatchBytes ? len : kBatchBytes;
        used += static_cast<std::uint32_t>((take + 15) / 16);
        for (std::size_t i = 0; i < take; ++i) {
            out[i] = static_cast<std::uint8_t>(in[i] ^ keystream[i]);
        }
        in += take;
        out += take;
        len -= take;
    }
    const std::uint32_t next = (std::uint32_t{counter[12]} << 24 | std::uint32_t{counter[13]} << 16 |
                                std::uint32_t{counter[14]} << 8 | counter[15]) +
                               used;
    counter[12] = static_cast<std::uint8_t>(next >> 24);
    counter[13] = static_cast<std::uint8_t>(next >> 16);
    counter[14] = static_cast<std::uint8_t>(next >> 8);
    counter[15] = static_cast<std::uint8_t>(next);
    SecureWipe(keystream, sizeof(keystream));
    SecureWipe(&keys, sizeof(keys));
}
