// The Base64 kernels the crypto dispatch chooses between: the plain encoder, and the SSSE3 encoder and decoder
// runs for the paths whose processors have SSSE3.
#include "crypto/base64_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The two characters of every 12-bit value, so that three bytes take two lookups.
constexpr std::array<std::array<char, 2>, 4096> CharacterPairs = [] {
    std::array<std::array<char, 2>, 4096> table{};
    for (int i = 0; i < 4096; ++i) {
        table[i] = {Base64Alphabet[i >> 6], Base64Alphabet[i & 63]};
    }
    return table;
}();

#if defined(__x86_64__) || defined(__i386__)
// Sixteen characters to twelve bytes with SSSE3 when all sixteen are in the alphabet; false (nothing written)
// otherwise. The sextets come from range compares, then two multiply-adds pack four of them into 24 bits and a
// byte shuffle puts those in order. Writes sixteen bytes at out, of which twelve count.
__attribute__((target("ssse3"))) inline __m128i InRange(__m128i c, char first, char last) {
    return _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8(static_cast<char>(first - 1))),
                         _mm_cmplt_epi8(c, _mm_set1_epi8(static_cast<char>(last + 1))));
}

__attribute__((target("ssse3"))) inline bool DecodeSixteen(const char* in, std::uint8_t* out) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i upper = InRange(c, 'A', 'Z');
    const __m128i lower = InRange(c, 'a', 'z');
    const __m128i digit = InRange(c, '0', '9');
    const __m128i plus = _mm_cmpeq_epi8(c, _mm_set1_epi8('+'));
    const __m128i slash = _mm_cmpeq_epi8(c, _mm_set1_epi8('/'));
    const __m128i valid = _mm_or_si128(_mm_or_si128(upper, lower), _mm_or_si128(_mm_or_si128(digit, plus), slash));
    if (_mm_movemask_epi8(valid) != 0xFFFF) {
        return false;
    }
    __m128i offset = _mm_and_si128(upper, _mm_set1_epi8(-65));
    offset = _mm_or_si128(offset, _mm_and_si128(lower, _mm_set1_epi8(-71)));
    offset = _mm_or_si128(offset, _mm_and_si128(digit, _mm_set1_epi8(4)));
    offset = _mm_or_si128(offset, _mm_and_si128(plus, _mm_set1_epi8(19)));
    offset = _mm_or_si128(offset, _mm_and_si128(slash, _mm_set1_epi8(16)));
    const __m128i sextets = _mm_add_epi8(c, offset);
    const __m128i pairs = _mm_maddubs_epi16(sextets, _mm_set1_epi32(0x01400140));
    const __m128i groups = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
    const __m128i bytes =
        _mm_shuffle_epi8(groups, _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    return true;
}

// Twelve bytes to sixteen characters. The shuffle gives every output group of four characters the bytes
// b1 b0 b2 b1 of its three, a 16-bit multiply-high and multiply-low move the four sextets into the four bytes, and
// a shuffle of offsets turns 0..63 into the alphabet: the saturating subtract and the compare give every range of
// the alphabet its own table index. first is 0 when the twelve bytes start at in, 4 when they are the last twelve
// of the sixteen loaded.
template <int first> __attribute__((target("ssse3"))) inline void EncodeTwelve(const std::uint8_t* in, char* out) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i spread =
        _mm_shuffle_epi8(bytes, _mm_setr_epi8(first + 1, first + 0, first + 2, first + 1, first + 4, first + 3,
                                              first + 5, first + 4, first + 7, first + 6, first + 8, first + 7,
                                              first + 10, first + 9, first + 11, first + 10));
    const __m128i outer =
        _mm_mulhi_epu16(_mm_and_si128(spread, _mm_set1_epi32(0x0FC0FC00)), _mm_set1_epi32(0x04000040));
    const __m128i inner =
        _mm_mullo_epi16(_mm_and_si128(spread, _mm_set1_epi32(0x003F03F0)), _mm_set1_epi32(0x01000010));
    const __m128i sextets = _mm_or_si128(outer, inner);
    __m128i range = _mm_subs_epu8(sextets, _mm_set1_epi8(51));
    range = _mm_or_si128(range, _mm_and_si128(_mm_cmpgt_epi8(_mm_set1_epi8(26), sextets), _mm_set1_epi8(13)));
    const __m128i offsets = _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                          '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
    const __m128i characters = _mm_add_epi8(sextets, _mm_shuffle_epi8(offsets, range));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), characters);
}

// The whole groups of three in count bytes, twelve bytes at a time, never reading past the end; returns the
// bytes encoded. Each load takes sixteen bytes, so the last blocks are loaded from four bytes before them, and the
// very last block ends at the last whole group, writing again some characters already written (same values).
__attribute__((target("ssse3"))) inline std::size_t EncodeWholeGroupsSsse3(const std::uint8_t* bytes, std::size_t count,
                                                                           char* out) {
    const std::size_t whole = count / 3 * 3;
    if (whole < 16) {
        return 0;
    }
    std::size_t i = 0;
    for (; i + 16 <= count; i += 12) {
        EncodeTwelve<0>(bytes + i, out + i / 3 * 4);
    }
    // Up to fifteen bytes are left, so at most two more blocks, the first of them at i if the second leaves a gap.
    if (whole - i > 12) {
        EncodeTwelve<4>(bytes + i - 4, out + i / 3 * 4);
    }
    if (i < whole) {
        EncodeTwelve<4>(bytes + whole - 16, out + (whole - 12) / 3 * 4);
    }
    return whole;
}

// Out of line for the callers built without SSSE3, which cannot inline it.
__attribute__((target("ssse3"))) std::size_t EncodeGroupsSsse3(const std::uint8_t* bytes, std::size_t count,
                                                               char* out) {
    return EncodeWholeGroupsSsse3(bytes, count, out);
}

// count whole lines of bytesPerLine bytes (at least sixteen), each followed by a line break, in one call so that
// the kernel's constants stay in registers from line to line.
__attribute__((target("ssse3"))) void EncodeWholeLinesSsse3(const std::uint8_t* bytes, std::size_t count,
                                                            std::size_t bytesPerLine, char* out) {
    const std::size_t lineChars = bytesPerLine / 3 * 4;
    for (std::size_t line = 0; line < count; ++line) {
        EncodeWholeGroupsSsse3(bytes + line * bytesPerLine, bytesPerLine, out + line * (lineChars + 1));
        out[line * (lineChars + 1) + lineChars] = '\n';
    }
}
#endif

// Writes the Base64 text of count bytes at out, padding included; returns the characters written. ssse3 only
// where the processor has it.
std::size_t EncodeInto(const std::uint8_t* bytes, std::size_t count, char* out, [[maybe_unused]] bool ssse3) {
    char* const start = out;
    std::size_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (ssse3) {
        i = EncodeGroupsSsse3(bytes, count, out);
        out += i / 3 * 4;
    }
#endif
    for (; i + 3 <= count; i += 3, out += 4) {
        const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        std::memcpy(out, CharacterPairs[group >> 12].data(), 2);
        std::memcpy(out + 2, CharacterPairs[group & 0xFFF].data(), 2);
    }
    const std::size_t rest = count - i;
    if (rest > 0) {
        // The missing bytes count as zeros; the characters they alone would fill are "=".
        const std::uint32_t group =
            (std::uint32_t{bytes[i]} << 16) | (rest == 2 ? std::uint32_t{bytes[i + 1]} << 8 : 0);
        out[0] = Base64Alphabet[(group >> 18) & 63];
        out[1] = Base64Alphabet[(group >> 12) & 63];
        out[2] = rest == 2 ? Base64Alphabet[(group >> 6) & 63] : '=';
        out[3] = '=';
        out += 4;
    }
    return static_cast<std::size_t>(out - start);
}

std::size_t EncodeLinesInto(const std::uint8_t* bytes, std::size_t count, std::size_t lineWidth, char* out,
                            [[maybe_unused]] bool ssse3) {
    // Whole lines carry a multiple of three bytes, so encoding line by line gives the text of the whole split up.
    const std::size_t bytesPerLine = lineWidth / 4 * 3;
    char* const start = out;
    std::size_t pos = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (ssse3 && bytesPerLine >= 16) {
        const std::size_t wholeLines = count / bytesPerLine;
        EncodeWholeLinesSsse3(bytes, wholeLines, bytesPerLine, out);
        out += wholeLines * (lineWidth + 1);
        pos = wholeLines * bytesPerLine;
    }
#endif
    for (; pos < count; pos += bytesPerLine) {
        out += EncodeInto(bytes + pos, std::min(bytesPerLine, count - pos), out, ssse3);
        *out++ = '\n';
    }
    return static_cast<std::size_t>(out - start);
}

} // namespace

std::size_t Base64_EncodeInto_Plain(const std::uint8_t* bytes, std::size_t count, char* out) {
    return EncodeInto(bytes, count, out, false);
}

std::size_t Base64_EncodeLinesInto_Plain(const std::uint8_t* bytes, std::size_t count, std::size_t lineWidth,
                                         char* out) {
    return EncodeLinesInto(bytes, count, lineWidth, out, false);
}

// Where the build target has no SSSE3 the kernel is the plain code; no path picks it there.
std::size_t Base64_EncodeInto_Ssse3(const std::uint8_t* bytes, std::size_t count, char* out) {
#if defined(__x86_64__) || defined(__i386__)
    return EncodeInto(bytes, count, out, true);
#else
    return EncodeInto(bytes, count, out, false);
#endif
}

std::size_t Base64_EncodeLinesInto_Ssse3(const std::uint8_t* bytes, std::size_t count, std::size_t lineWidth,
                                         char* out) {
#if defined(__x86_64__) || defined(__i386__)
    return EncodeLinesInto(bytes, count, lineWidth, out, true);
#else
    return EncodeLinesInto(bytes, count, lineWidth, out, false);
#endif
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("ssse3"))) void Base64_DecodeRuns_Ssse3(std::string_view text, std::size_t& position,
                                                              std::uint8_t*& out) {
    // Local copies: the byte stores could alias the referenced variables and force a reload every step.
    std::size_t i = position;
    std::uint8_t* next = out;
    while (i + 16 <= text.size() && DecodeSixteen(text.data() + i, next)) {
        next += 12;
        i += 16;
    }
    position = i;
    out = next;
}
#else
// No SSSE3 here: the paths that would use the kernel do not run on this processor.
void Base64_DecodeRuns_Ssse3(std::string_view, std::size_t&, std::uint8_t*&) {}
#endif
