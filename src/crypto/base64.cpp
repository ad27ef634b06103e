// Base64 with the RFC 4648 standard alphabet: "="-padded output in one unbroken line, lenient input.
#include "crypto/base64_kernels.h"
#include "crypto/crypto_dispatch.h"
#include "crypto/crypto_internal.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

// 0..63 for an alphabet character, -1 for anything else. (Base64 text is public, so a table is fine here.)
constexpr std::array<std::int8_t, 256> Sextets = [] {
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    for (int i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(Base64Alphabet[i])] = static_cast<std::int8_t>(i);
    }
    return table;
}();

int SextetOf(char c) {
    return Sextets[static_cast<unsigned char>(c)];
}

// The 12-bit value of every pair of alphabet characters (first character in the low byte of the index), -1 where
// either character is outside the alphabet. Built once, on first use.
const std::array<std::int16_t, 65536>& PairValues() {
    static const auto table = [] {
        auto values = std::make_unique<std::array<std::int16_t, 65536>>();
        for (int first = 0; first < 256; ++first) {
            for (int second = 0; second < 256; ++second) {
                const int a = Sextets[first];
                const int b = Sextets[second];
                (*values)[first | (second << 8)] = static_cast<std::int16_t>(a < 0 || b < 0 ? -1 : (a << 6) | b);
            }
        }
        return values;
    }();
    return *table;
}

int PairValue(const std::array<std::int16_t, 65536>& pairs, const char* p) {
    return pairs[static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8)];
}

} // namespace

void Base64EncodeLines(TByteSpan bytes, std::size_t lineWidth, std::string& out) {
    Base64EncodeLinesWith(Base64_EncodeLinesInto, bytes, lineWidth, out);
}

void Base64EncodeLinesWith(std::size_t (*encodeLinesInto)(const std::uint8_t*, std::size_t, std::size_t, char*),
                           TByteSpan bytes, std::size_t lineWidth, std::string& out) {
    // Lines are gathered in a small buffer and appended in batches: the output is written once, not zero-filled
    // first.
    constexpr std::size_t BatchChars = 8 * 1024;
    const std::size_t bytesPerLine = lineWidth / 4 * 3;
    const std::size_t lines = (bytes.size() + bytesPerLine - 1) / bytesPerLine;
    out.reserve(out.size() + (bytes.size() + 2) / 3 * 4 + lines);
    const std::size_t batchBytes = BatchChars / (lineWidth + 1) * bytesPerLine;
    std::array<char, BatchChars> batch;
    for (std::size_t pos = 0; pos < bytes.size(); pos += batchBytes) {
        const std::size_t used =
            encodeLinesInto(bytes.data() + pos, std::min(batchBytes, bytes.size() - pos), lineWidth, batch.data());
        out.append(batch.data(), used);
    }
}

std::size_t Base64LinesLength(std::size_t count, std::size_t lineWidth) {
    const std::size_t chars = (count + 2) / 3 * 4;
    return chars + (chars + lineWidth - 1) / lineWidth;
}

std::size_t Base64EncodeLinesTo(TByteSpan bytes, std::size_t lineWidth, char* out) {
    return Base64_EncodeLinesInto(bytes.data(), bytes.size(), lineWidth, out);
}

// Missing padding needs no special case here: padding carries no bits, so the decoder simply takes every six
// bits it finds and drops an incomplete byte at the end, which is what padding the text first would give.
std::size_t Base64DecodedCapacity(std::string_view text) {
    return text.size() / 4 * 3 + 8;
}

TBytes Base64DecodeLenient(std::string_view text) {
    TBytes bytes(Base64DecodedCapacity(text));
    bytes.resize(Base64DecodeLenientInto(text, bytes.data()));
    return bytes;
}

std::size_t Base64DecodeLenientInto(std::string_view text, std::uint8_t* out) {
    TBase64DecodeState state;
    return Base64DecodeLenientInto(text, out, state);
}

std::size_t Base64DecodeLenientInto(std::string_view text, std::uint8_t* const out, TBase64DecodeState& state) {
    const std::array<std::int16_t, 65536>& pairs = PairValues();
    const auto decodeRuns = Base64_DecodeRunsKernel();
    std::uint8_t* next = out;
    std::uint32_t bits = state.Bits;
    int bitCount = state.BitCount;
    const std::size_t size = text.size();
    std::size_t i = 0;
    for (;;) {
        // Four alphabet characters in a row while no bits are pending: three whole bytes at once (stored as four,
        // the fourth overwritten next; the output has room for it).
        if (bitCount == 0) {
            if (decodeRuns != nullptr) {
                decodeRuns(text, i, next);
            }
            while (i + 4 <= size) {
                const int high = PairValue(pairs, text.data() + i);
                const int low = PairValue(pairs, text.data() + i + 2);
                if ((high | low) < 0) {
                    break;
                }
                const auto group = static_cast<std::uint32_t>((high << 12) | low);
                const std::uint8_t three[4] = {static_cast<std::uint8_t>(group >> 16),
                                               static_cast<std::uint8_t>(group >> 8), static_cast<std::uint8_t>(group),
                                               0};
                std::memcpy(next, three, 4);
                next += 3;
                i += 4;
            }
        }
        if (i >= size) {
            break;
        }
        const int sextet = SextetOf(text[i++]);
        if (sextet < 0) {
            continue;
        }
        bits = (bits << 6) | static_cast<std::uint32_t>(sextet);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            *next++ = static_cast<std::uint8_t>(bits >> bitCount);
        }
    }
    state.Bits = bits & 0xFF;
    state.BitCount = bitCount;
    return static_cast<std::size_t>(next - out);
}
