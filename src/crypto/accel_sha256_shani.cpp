// SHA-256 compression with the SHA extensions (SHA-NI), and the PBKDF2 iteration loop built on it.
//
// The instructions keep the eight working variables as two vectors, ABEF and CDGH; sha256rnds2 runs two rounds,
// sha256msg1/sha256msg2 extend the message schedule four words at a time. In the PBKDF2 loop the state never
// leaves the vector registers: the 32-byte message of each HMAC hash, its padding and its fixed length are laid
// out directly as schedule words, with no byte conversions in between.
#include "crypto/accel_kernels.h"
#include "crypto/sha256_constants.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#define LOCKLEAF_SHANI_TARGET __attribute__((target("sha,ssse3,sse4.1")))

namespace {

// The 64 rounds on one block whose sixteen schedule words are already in m[0..3] (four words per vector, word
// order), starting from and returning to abef/cdgh.
LOCKLEAF_SHANI_TARGET inline void CompressWords(__m128i& abef, __m128i& cdgh, __m128i m0, __m128i m1, __m128i m2,
                                                __m128i m3) {
    const __m128i abefSaved = abef;
    const __m128i cdghSaved = cdgh;
    __m128i m[4] = {m0, m1, m2, m3};
#pragma GCC unroll 16
    for (int g = 0; g < 16; ++g) {
        if (g >= 4) {
            __m128i w = _mm_sha256msg1_epu32(m[g & 3], m[(g + 1) & 3]);
            w = _mm_add_epi32(w, _mm_alignr_epi8(m[(g + 3) & 3], m[(g + 2) & 3], 4));
            m[g & 3] = _mm_sha256msg2_epu32(w, m[(g + 3) & 3]);
        }
        __m128i k =
            _mm_add_epi32(m[g & 3], _mm_load_si128(reinterpret_cast<const __m128i*>(SHA256_RoundConstants + 4 * g)));
        cdgh = _mm_sha256rnds2_epu32(cdgh, abef, k);
        k = _mm_shuffle_epi32(k, 0x0E);
        abef = _mm_sha256rnds2_epu32(abef, cdgh, k);
    }
    abef = _mm_add_epi32(abef, abefSaved);
    cdgh = _mm_add_epi32(cdgh, cdghSaved);
}

// state words a..h  <->  the ABEF / CDGH pair the instructions use.
LOCKLEAF_SHANI_TARGET inline void StateToVectors(const std::uint32_t state[8], __m128i& abef, __m128i& cdgh) {
    const __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
    const __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
    const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    abef = _mm_alignr_epi8(cdab, efgh, 8);
    cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
}

// The inverse: words a..d and e..h, in word order.
LOCKLEAF_SHANI_TARGET inline void VectorsToWords(__m128i abef, __m128i cdgh, __m128i& dcba, __m128i& hgfe) {
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    dcba = _mm_blend_epi16(feba, dchg, 0xF0);
    hgfe = _mm_alignr_epi8(dchg, feba, 8);
}

} // namespace

LOCKLEAF_SHANI_TARGET void SHA256_CompressBlocks_ShaNi(std::uint32_t state[8], const std::uint8_t* blocks,
                                                       std::size_t count) {
    const __m128i bigEndianWords = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i abef;
    __m128i cdgh;
    StateToVectors(state, abef, cdgh);
    for (; count > 0; --count, blocks += 64) {
        const auto* p = reinterpret_cast<const __m128i*>(blocks);
        CompressWords(abef, cdgh, _mm_shuffle_epi8(_mm_loadu_si128(p), bigEndianWords),
                      _mm_shuffle_epi8(_mm_loadu_si128(p + 1), bigEndianWords),
                      _mm_shuffle_epi8(_mm_loadu_si128(p + 2), bigEndianWords),
                      _mm_shuffle_epi8(_mm_loadu_si128(p + 3), bigEndianWords));
    }
    __m128i dcba;
    __m128i hgfe;
    VectorsToWords(abef, cdgh, dcba, hgfe);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), dcba);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), hgfe);
}

LOCKLEAF_SHANI_TARGET void PBKDF2_Iterate_ShaNi(const std::uint32_t inner[8], const std::uint32_t outer[8],
                                                std::uint32_t u[8], std::uint32_t t[8], std::uint32_t count) {
    // The hashed message is the 64-byte pad block plus the 32-byte digest: 768 bits, so the second block is the
    // digest, 0x80000000, six zero words and the length 768.
    const __m128i padding = _mm_set_epi32(0, 0, 0, static_cast<int>(0x80000000u));
    const __m128i length = _mm_set_epi32(768, 0, 0, 0);
    // The keyed chaining values in an array of their own: the registers cannot hold them beside the two
    // compressions, and where they are kept in memory is then this array, wiped below.
    __m128i keyed[4];
    StateToVectors(inner, keyed[0], keyed[1]);
    StateToVectors(outer, keyed[2], keyed[3]);
    __m128i u0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u));
    __m128i u1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + 4));
    __m128i t0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
    __m128i t1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + 4));
    for (; count > 0; --count) {
        __m128i abef = keyed[0];
        __m128i cdgh = keyed[1];
        CompressWords(abef, cdgh, u0, u1, padding, length);
        VectorsToWords(abef, cdgh, u0, u1);
        abef = keyed[2];
        cdgh = keyed[3];
        CompressWords(abef, cdgh, u0, u1, padding, length);
        VectorsToWords(abef, cdgh, u0, u1);
        t0 = _mm_xor_si128(t0, u0);
        t1 = _mm_xor_si128(t1, u1);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(u), u0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(u + 4), u1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(t), t0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(t + 4), t1);
    SecureWipe(keyed, sizeof(keyed));
}

#else

// Without x86 the dispatch never selects these; they exist so the library links everywhere.
void SHA256_CompressBlocks_ShaNi(std::uint32_t state[8], const std::uint8_t* blocks, std::size_t count) {
    SHA256_CompressBlocks_Unrolled(state, blocks, count);
}

void PBKDF2_Iterate_ShaNi(const std::uint32_t inner[8], const std::uint32_t outer[8], std::uint32_t u[8],
                          std::uint32_t t[8], std::uint32_t count) {
    PBKDF2_Iterate_Portable(inner, outer, u, t, count);
}

#endif
