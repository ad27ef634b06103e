// AES-256 counter mode and GHASH with the AES-NI and PCLMULQDQ instructions.
//
// The functions carry their own target attribute, so the rest of the program is built for the x86-64 baseline
// and these run only after CPUID said yes. Round keys arrive as the FIPS-197 big-endian words and are turned
// into the byte order the instructions use. The counter keeps its last 32 bits as a host-order lane so that eight
// blocks are produced with plain additions; the lane wraps modulo 2^32 exactly like inc32.
//
// GHASH works on byte-reversed blocks (the usual trick that turns GCM's reflected bit order into plain carry-less
// products). The product of reflected operands comes out shifted right by one bit; it is shifted back and reduced
// modulo x^128 + x^7 + x^2 + x + 1 in two folding steps. Eight blocks are hashed against H^8 ... H^1 and their
// unreduced products summed, so there is one reduction per 128 bytes.
#include "crypto/accel_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstring>

#define LOCKLEAF_AESNI_TARGET __attribute__((target("aes,pclmul,ssse3,sse4.1")))

namespace {

constexpr int kParallelBlocks = 8;
constexpr std::size_t kChunkBytes = 16 * kParallelBlocks;

LOCKLEAF_AESNI_TARGET inline __m128i WordsToBytesMask() {
    return _mm_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3);
}

// Swaps bytes 12-15 only: the counter field between big-endian and a host-order lane.
LOCKLEAF_AESNI_TARGET inline __m128i CounterSwapMask() {
    return _mm_set_epi8(12, 13, 14, 15, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
}

LOCKLEAF_AESNI_TARGET inline __m128i ReverseBytesMask() {
    return _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

struct TAesNiKeys {
    __m128i Round[15];
};

LOCKLEAF_AESNI_TARGET void LoadRoundKeys(const TAES256RoundKeys& roundKeys, TAesNiKeys& keys) {
    const __m128i mask = WordsToBytesMask();
    for (int r = 0; r < 15; ++r) {
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(roundKeys.data() + 4 * r));
        keys.Round[r] = _mm_shuffle_epi8(words, mask);
    }
}

LOCKLEAF_AESNI_TARGET inline __m128i EncryptOne(const TAesNiKeys& keys, __m128i block) {
    block = _mm_xor_si128(block, keys.Round[0]);
#pragma GCC unroll 13
    for (int r = 1; r < 14; ++r) {
        block = _mm_aesenc_si128(block, keys.Round[r]);
    }
    return _mm_aesenclast_si128(block, keys.Round[14]);
}

void WipeKeys(TAesNiKeys& keys) {
    SecureWipe(&keys, sizeof(keys));
}

// H^1 .. H^8 for hashing eight blocks with one reduction, each with its Karatsuba term (high XOR low half, in
// both halves).
struct THashPowers {
    __m128i Power[kParallelBlocks];
    __m128i Karatsuba[kParallelBlocks];
};

LOCKLEAF_AESNI_TARGET inline __m128i KaratsubaTerm(__m128i a) {
    return _mm_xor_si128(a, _mm_shuffle_epi32(a, 0x4E));
}

// Adds the unreduced carry-less product a * b to (low, high, middle); middle collects the Karatsuba products,
// which Reduce turns into the true middle term.
LOCKLEAF_AESNI_TARGET inline void MultiplyAccumulate(__m128i a, __m128i b, __m128i bKaratsuba, __m128i& low,
                                                     __m128i& high, __m128i& middle) {
    low = _mm_xor_si128(low, _mm_clmulepi64_si128(a, b, 0x00));
    high = _mm_xor_si128(high, _mm_clmulepi64_si128(a, b, 0x11));
    middle = _mm_xor_si128(middle, _mm_clmulepi64_si128(KaratsubaTerm(a), bKaratsuba, 0x00));
}

// Completes the Karatsuba middle term, folds it in, undoes the one-bit offset of reflected multiplication and
// reduces modulo the GCM polynomial.
LOCKLEAF_AESNI_TARGET inline __m128i Reduce(__m128i low, __m128i high, __m128i middle) {
    middle = _mm_xor_si128(middle, _mm_xor_si128(low, high));
    low = _mm_xor_si128(low, _mm_slli_si128(middle, 8));
    high = _mm_xor_si128(high, _mm_srli_si128(middle, 8));

    // Shift the 256-bit value left by one bit.
    __m128i carryLow = _mm_srli_epi32(low, 31);
    __m128i carryHigh = _mm_srli_epi32(high, 31);
    low = _mm_slli_epi32(low, 1);
    high = _mm_slli_epi32(high, 1);
    const __m128i crossing = _mm_srli_si128(carryLow, 12);
    carryHigh = _mm_slli_si128(carryHigh, 4);
    carryLow = _mm_slli_si128(carryLow, 4);
    low = _mm_or_si128(low, carryLow);
    high = _mm_or_si128(high, _mm_or_si128(carryHigh, crossing));

    // First fold: multiply the low half by x^63 + x^62 + x^57 (the reflected reduction constant).
    __m128i fold =
        _mm_xor_si128(_mm_xor_si128(_mm_slli_epi32(low, 31), _mm_slli_epi32(low, 30)), _mm_slli_epi32(low, 25));
    const __m128i spill = _mm_srli_si128(fold, 4);
    fold = _mm_slli_si128(fold, 12);
    low = _mm_xor_si128(low, fold);

    // Second fold: x^0 + x^1 + x^2 + x^7 in reflected order.
    __m128i shifted =
        _mm_xor_si128(_mm_xor_si128(_mm_srli_epi32(low, 1), _mm_srli_epi32(low, 2)), _mm_srli_epi32(low, 7));
    shifted = _mm_xor_si128(shifted, spill);
    low = _mm_xor_si128(low, shifted);
    return _mm_xor_si128(high, low);
}

LOCKLEAF_AESNI_TARGET inline __m128i GfMultiply(__m128i a, __m128i b) {
    __m128i low = _mm_setzero_si128();
    __m128i high = _mm_setzero_si128();
    __m128i middle = _mm_setzero_si128();
    MultiplyAccumulate(a, b, KaratsubaTerm(b), low, high, middle);
    return Reduce(low, high, middle);
}

LOCKLEAF_AESNI_TARGET inline __m128i LoadReversed(const std::uint8_t* p) {
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), ReverseBytesMask());
}

LOCKLEAF_AESNI_TARGET void ComputeHashPowers(__m128i hash, THashPowers& powers) {
    powers.Power[0] = hash;
    for (int i = 1; i < kParallelBlocks; ++i) {
        powers.Power[i] = GfMultiply(powers.Power[i - 1], hash);
    }
    for (int i = 0; i < kParallelBlocks; ++i) {
        powers.Karatsuba[i] = KaratsubaTerm(powers.Power[i]);
    }
}

// acc = (acc + b0) * H^8 + b1 * H^7 + ... + b7 * H, over eight consecutive blocks at data.
LOCKLEAF_AESNI_TARGET inline __m128i HashEight(__m128i acc, const THashPowers& powers, const std::uint8_t* data) {
    __m128i low = _mm_setzero_si128();
    __m128i high = _mm_setzero_si128();
    __m128i middle = _mm_setzero_si128();
#pragma GCC unroll 8
    for (int i = 0; i < kParallelBlocks; ++i) {
        __m128i block = LoadReversed(data + 16 * i);
        if (i == 0) {
            block = _mm_xor_si128(block, acc);
        }
        const int power = kParallelBlocks - 1 - i;
        MultiplyAccumulate(block, powers.Power[power], powers.Karatsuba[power], low, high, middle);
    }
    return Reduce(low, high, middle);
}

// Whole blocks one at a time, then a short last chunk padded with zeros.
LOCKLEAF_AESNI_TARGET inline __m128i HashRest(__m128i acc, __m128i hash, const std::uint8_t* data, std::size_t len) {
    while (len > 0) {
        std::uint8_t chunk[16] = {};
        const std::size_t take = len < 16 ? len : 16;
        std::memcpy(chunk, data, take);
        acc = GfMultiply(_mm_xor_si128(acc, LoadReversed(chunk)), hash);
        data += take;
        len -= take;
    }
    return acc;
}

// Encrypts the eight counter blocks starting at ctr (host-order counter lane) and XORs them onto in.
LOCKLEAF_AESNI_TARGET inline void CtrEight(const TAesNiKeys& keys, __m128i ctr, const std::uint8_t* in,
                                           std::uint8_t* out) {
    const __m128i swap = CounterSwapMask();
    __m128i b[kParallelBlocks];
#pragma GCC unroll 8
    for (int i = 0; i < kParallelBlocks; ++i) {
        b[i] = _mm_xor_si128(_mm_shuffle_epi8(_mm_add_epi32(ctr, _mm_set_epi32(i, 0, 0, 0)), swap), keys.Round[0]);
    }
#pragma GCC unroll 13
    for (int r = 1; r < 14; ++r) {
#pragma GCC unroll 8
        for (int i = 0; i < kParallelBlocks; ++i) {
            b[i] = _mm_aesenc_si128(b[i], keys.Round[r]);
        }
    }
#pragma GCC unroll 8
    for (int i = 0; i < kParallelBlocks; ++i) {
        b[i] = _mm_aesenclast_si128(b[i], keys.Round[14]);
        const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * i), _mm_xor_si128(b[i], data));
    }
}

// Counter blocks one at a time for the last (fewer than eight) blocks; returns the advanced counter.
LOCKLEAF_AESNI_TARGET __m128i CtrRest(const TAesNiKeys& keys, __m128i ctr, const std::uint8_t* in, std::uint8_t* out,
                                      std::size_t len) {
    const __m128i swap = CounterSwapMask();
    while (len > 0) {
        const __m128i keystream = EncryptOne(keys, _mm_shuffle_epi8(ctr, swap));
        ctr = _mm_add_epi32(ctr, _mm_set_epi32(1, 0, 0, 0));
        if (len >= 16) {
            const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_xor_si128(keystream, data));
            in += 16;
            out += 16;
            len -= 16;
        } else {
            std::uint8_t bytes[16];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), keystream);
            for (std::size_t i = 0; i < len; ++i) {
                out[i] = static_cast<std::uint8_t>(in[i] ^ bytes[i]);
            }
            SecureWipe(bytes, sizeof(bytes));
            len = 0;
        }
    }
    return ctr;
}

} // namespace

LOCKLEAF_AESNI_TARGET void AES256_EncryptBlock_AesNi(const TAES256RoundKeys& roundKeys, const std::uint8_t in[16],
                                                     std::uint8_t out[16]) {
    TAesNiKeys keys;
    LoadRoundKeys(roundKeys, keys);
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), EncryptOne(keys, block));
    WipeKeys(keys);
}

LOCKLEAF_AESNI_TARGET void GCM_CtrXor_AesNi(const TAES256RoundKeys& roundKeys, std::uint8_t counter[16],
                                            const std::uint8_t* in, std::uint8_t* out, std::size_t len) {
    TAesNiKeys keys;
    LoadRoundKeys(roundKeys, keys);
    const __m128i swap = CounterSwapMask();
    __m128i ctr = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(counter)), swap);
    for (; len >= kChunkBytes; len -= kChunkBytes, in += kChunkBytes, out += kChunkBytes) {
        CtrEight(keys, ctr, in, out);
        ctr = _mm_add_epi32(ctr, _mm_set_epi32(kParallelBlocks, 0, 0, 0));
    }
    ctr = CtrRest(keys, ctr, in, out, len);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(counter), _mm_shuffle_epi8(ctr, swap));
    WipeKeys(keys);
}

LOCKLEAF_AESNI_TARGET void GHASH_Update_Pclmul(std::uint8_t y[16], const std::uint8_t h[16], const std::uint8_t* data,
                                               std::size_t len) {
    const __m128i hash = LoadReversed(h);
    __m128i acc = LoadReversed(y);
    if (len >= kChunkBytes) {
        THashPowers powers;
        ComputeHashPowers(hash, powers);
        for (; len >= kChunkBytes; len -= kChunkBytes, data += kChunkBytes) {
            acc = HashEight(acc, powers, data);
        }
        SecureWipe(&powers, sizeof(powers));
    }
    acc = HashRest(acc, hash, data, len);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(y), _mm_shuffle_epi8(acc, ReverseBytesMask()));
}

// Both passes of GCM encryption over each 128-byte chunk while it is still in the first-level cache: the
// processor overlaps the AES rounds of one chunk with the carry-less products of the chunk before.
LOCKLEAF_AESNI_TARGET void GCM_EncryptAndHash_AesNi(const TAES256RoundKeys& roundKeys, std::uint8_t counter[16],
                                                    const std::uint8_t* in, std::uint8_t* out, std::size_t len,
                                                    std::uint8_t y[16], const std::uint8_t h[16]) {
    TAesNiKeys keys;
    LoadRoundKeys(roundKeys, keys);
    const __m128i swap = CounterSwapMask();
    __m128i ctr = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(counter)), swap);
    const __m128i hash = LoadReversed(h);
    __m128i acc = LoadReversed(y);
    std::uint8_t* hashed = out;
    if (len >= kChunkBytes) {
        THashPowers powers;
        ComputeHashPowers(hash, powers);
        for (; len >= kChunkBytes; len -= kChunkBytes, in += kChunkBytes, out += kChunkBytes) {
            CtrEight(keys, ctr, in, out);
            ctr = _mm_add_epi32(ctr, _mm_set_epi32(kParallelBlocks, 0, 0, 0));
            if (hashed != out) {
                acc = HashEight(acc, powers, hashed);
                hashed += kChunkBytes;
            }
        }
        acc = HashEight(acc, powers, hashed);
        hashed += kChunkBytes;
        SecureWipe(&powers, sizeof(powers));
    }
    ctr = CtrRest(keys, ctr, in, out, len);
    acc = HashRest(acc, hash, hashed, len);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(counter), _mm_shuffle_epi8(ctr, swap));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(y), _mm_shuffle_epi8(acc, ReverseBytesMask()));
    WipeKeys(keys);
}

// ---- The same with 256-bit VAES / VPCLMULQDQ: two blocks per instruction ----------------------------------

#define LOCKLEAF_VAES_TARGET __attribute__((target("vaes,vpclmulqdq,avx2,aes,pclmul,ssse3,sse4.1")))

namespace {

constexpr std::size_t kWideChunkBytes = 16 * 16;

// Sixteen counter blocks (eight registers of two) encrypted and XORed onto in.
LOCKLEAF_VAES_TARGET inline void CtrSixteen(const __m256i roundKeys[15], __m128i ctr, const std::uint8_t* in,
                                            std::uint8_t* out) {
    const __m256i swap = _mm256_broadcastsi128_si256(CounterSwapMask());
    const __m256i base = _mm256_broadcastsi128_si256(ctr);
    __m256i b[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        const __m256i c = _mm256_add_epi32(base, _mm256_set_epi32(2 * i + 1, 0, 0, 0, 2 * i, 0, 0, 0));
        b[i] = _mm256_xor_si256(_mm256_shuffle_epi8(c, swap), roundKeys[0]);
    }
#pragma GCC unroll 13
    for (int r = 1; r < 14; ++r) {
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) {
            b[i] = _mm256_aesenc_epi128(b[i], roundKeys[r]);
        }
    }
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        b[i] = _mm256_aesenclast_epi128(b[i], roundKeys[14]);
        const __m256i data = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32 * i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32 * i), _mm256_xor_si256(b[i], data));
    }
}

} // namespace

LOCKLEAF_VAES_TARGET void GCM_CtrXor_Vaes(const TAES256RoundKeys& roundKeys, std::uint8_t counter[16],
                                          const std::uint8_t* in, std::uint8_t* out, std::size_t len) {
    if (len >= kWideChunkBytes) {
        TAesNiKeys keys;
        LoadRoundKeys(roundKeys, keys);
        __m256i wideKeys[15];
        for (int r = 0; r < 15; ++r) {
            wideKeys[r] = _mm256_broadcastsi128_si256(keys.Round[r]);
        }
        const __m128i swap = CounterSwapMask();
        __m128i ctr = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(counter)), swap);
        for (; len >= kWideChunkBytes; len -= kWideChunkBytes, in += kWideChunkBytes, out += kWideChunkBytes) {
            CtrSixteen(wideKeys, ctr, in, out);
            ctr = _mm_add_epi32(ctr, _mm_set_epi32(16, 0, 0, 0));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(counter), _mm_shuffle_epi8(ctr, swap));
        WipeKeys(keys);
        SecureWipe(wideKeys, sizeof(wideKeys));
    }
    GCM_CtrXor_AesNi(roundKeys, counter, in, out, len);
}

LOCKLEAF_VAES_TARGET void GHASH_Update_Vpclmul(std::uint8_t y[16], const std::uint8_t h[16], const std::uint8_t* data,
                                               std::size_t len) {
    if (len >= kChunkBytes) {
        const __m128i hash = LoadReversed(h);
        THashPowers powers;
        ComputeHashPowers(hash, powers);
        // Register j holds the powers for blocks 2j and 2j+1 of a chunk: H^(8-2j) low, H^(7-2j) high.
        __m256i power[4];
        __m256i karatsuba[4];
        for (int j = 0; j < 4; ++j) {
            power[j] = _mm256_set_m128i(powers.Power[6 - 2 * j], powers.Power[7 - 2 * j]);
            karatsuba[j] = _mm256_set_m128i(powers.Karatsuba[6 - 2 * j], powers.Karatsuba[7 - 2 * j]);
        }
        const __m256i reverse = _mm256_broadcastsi128_si256(ReverseBytesMask());
        __m128i acc = LoadReversed(y);
        for (; len >= kChunkBytes; len -= kChunkBytes, data += kChunkBytes) {
            __m256i low = _mm256_setzero_si256();
            __m256i high = _mm256_setzero_si256();
            __m256i middle = _mm256_setzero_si256();
#pragma GCC unroll 4
            for (int j = 0; j < 4; ++j) {
                __m256i blocks =
                    _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 32 * j)), reverse);
                if (j == 0) {
                    blocks = _mm256_xor_si256(blocks, _mm256_zextsi128_si256(acc));
                }
                low = _mm256_xor_si256(low, _mm256_clmulepi64_epi128(blocks, power[j], 0x00));
                high = _mm256_xor_si256(high, _mm256_clmulepi64_epi128(blocks, power[j], 0x11));
                const __m256i folded = _mm256_xor_si256(blocks, _mm256_shuffle_epi32(blocks, 0x4E));
                middle = _mm256_xor_si256(middle, _mm256_clmulepi64_epi128(folded, karatsuba[j], 0x00));
            }
            acc = Reduce(_mm_xor_si128(_mm256_castsi256_si128(low), _mm256_extracti128_si256(low, 1)),
                         _mm_xor_si128(_mm256_castsi256_si128(high), _mm256_extracti128_si256(high, 1)),
                         _mm_xor_si128(_mm256_castsi256_si128(middle), _mm256_extracti128_si256(middle, 1)));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(y), _mm_shuffle_epi8(acc, ReverseBytesMask()));
        SecureWipe(&powers, sizeof(powers));
        SecureWipe(power, sizeof(power));
        SecureWipe(karatsuba, sizeof(karatsuba));
    }
    GHASH_Update_Pclmul(y, h, data, len);
}

// Counter mode and GHASH in turns over pieces that stay in the first-level cache.
void GCM_EncryptAndHash_Vaes(const TAES256RoundKeys& roundKeys, std::uint8_t counter[16], const std::uint8_t* in,
                             std::uint8_t* out, std::size_t len, std::uint8_t y[16], const std::uint8_t h[16]) {
    constexpr std::size_t kPieceBytes = 16 * 1024;
    while (len > 0) {
        const std::size_t piece = len < kPieceBytes ? len : kPieceBytes;
        GCM_CtrXor_Vaes(roundKeys, counter, in, out, piece);
        GHASH_Update_Vpclmul(y, h, out, piece);
        in += piece;
        out += piece;
        len -= piece;
    }
}

#else

// Without x86 the dispatch never selects these; they exist so the library links everywhere.
void AES256_EncryptBlock_AesNi(const TAES256RoundKeys& roundKeys, const std::uint8_t in[16], std::uint8_t out[16]) {
    AES256_EncryptBlock_Bitsliced(roundKeys, in, out);
}

void GCM_CtrXor_AesNi(const TAES256RoundKeys& roundKeys, std::uint8_t counter[16], const std::uint8_t* in,
                      std::uint8_t* out, std::size_t len) {
    GCM_CtrXor_Bitsliced(roundKeys, counter, in, out, len);
}

void GCM_EncryptAndHash_AesNi(const TAES256RoundKeys& roundKeys, std::uint8_t counter[16], const std::uint8_t* in,
                              std::uint8_t* out, std::size_t len, std::uint8_t y[16], const std::uint8_t h[16]) {
    GCM_CtrXor_Bitsliced(roundKeys, counter, in, out, len);
    GHASH_Update_CT(y, h, out, len);
}

void GCM_CtrXor_Vaes(const TAES256RoundKeys& roundKeys, std::uint8_t counter[16], const std::uint8_t* in,
                     std::uint8_t* out, std::size_t len) {
    GCM_CtrXor_Bitsliced(roundKeys, counter, in, out, len);
}

void GHASH_Update_Vpclmul(std::uint8_t y[16], const std::uint8_t h[16], const std::uint8_t* data, std::size_t len) {
    GHASH_Update_CT(y, h, data, len);
}

void GCM_EncryptAndHash_Vaes(const TAES256RoundKeys& roundKeys, std::uint8_t counter[16], const std::uint8_t* in,
                             std::uint8_t* out, std::size_t len, std::uint8_t y[16], const std::uint8_t h[16]) {
    GCM_EncryptAndHash_AesNi(roundKeys, counter, in, out, len, y, h);
}

void GHASH_Update_Pclmul(std::uint8_t y[16], const std::uint8_t h[16], const std::uint8_t* data, std::size_t len) {
    GHASH_Update_CT(y, h, data, len);
}

#endif
