#include "core/uutf8text.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Validity follows the UTF-8 definition: no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t ValidSequenceLength(const unsigned char* p, std::size_t avail) {
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0)
            lo = 0xA0;
        else if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    if (avail < len || p[1] < lo || p[1] > hi)
        return 0;
    for (std::size_t i = 2; i < len; ++i)
        if (!IsContinuation(p[i]))
            return 0;
    return len;
}

char32_t DecodeValid(const unsigned char* p, std::size_t len) {
    switch (len) {
    case 2:
        return (char32_t(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    case 3:
        return (char32_t(p[0] & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    default:
        return (char32_t(p[0] & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) | (char32_t(p[2] & 0x3F) << 6) |
               (p[3] & 0x3F);
    }
}

char* EncodeUtf8(char32_t cp, char* out) {
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Lowers the ASCII bytes among eight at once: each byte in 'A'..'Z' gains 0x20, other bytes stay. The sums
// run on the low seven bits only, so no carry crosses into the neighbour byte.
std::uint64_t LowerAsciiBytes(std::uint64_t w) {
    const std::uint64_t ascii = ~w & kHighBits;
    const std::uint64_t low7 = w & ~kHighBits;
    const std::uint64_t atLeastA = low7 + kOnes * (0x80 - 'A');
    const std::uint64_t aboveZ = low7 + kOnes * (0x80 - 'Z' - 1);
    return w | ((atLeastA & ~aboveZ & ascii) >> 2);
}

// The high bit of every byte of the form 10xxxxxx.
std::uint64_t ContinuationBits(std::uint64_t w) {
    return w & ~(w << 1) & kHighBits;
}

// Counts marks that sit on high bits only: the multiplication sums the bytes' 0 or 1 into the top byte.
// Cheaper than std::popcount where the processor baseline lacks a population count instruction.
std::size_t HighBitCount(std::uint64_t highBits) {
    return static_cast<std::size_t>(((highBits >> 7) * kOnes) >> 56);
}

// The high bit of every byte equal to value; exact, since no sum carries from one byte into the next.
std::uint64_t BytesEqual(std::uint64_t w, unsigned char value) {
    const std::uint64_t x = w ^ (kOnes * value);
    const std::uint64_t lowBitsSet = (x & ~kHighBits) + ~kHighBits;
    return ~(lowBitsSet | x) & kHighBits;
}

// Moves each byte's mark onto the byte that follows it in the text.
std::uint64_t ToNextByte(std::uint64_t marks) {
    return std::endian::native == std::endian::little ? marks << 8 : marks >> 8;
}

std::uint64_t LastByteMask() {
    return std::endian::native == std::endian::little ? 0xFF00000000000000ULL : 0xFFULL;
}

// Lowers eight bytes at once when they hold only ASCII and whole characters U+0080..U+00FF, the common case
// of Western European text: the capitals U+00C0..U+00DE (but U+00D7) are C3 80..9E and lower to C3 A0..BE,
// the same length. Returns false, leaving lowered undefined, for any other word.
bool LowerLatin1Word(std::uint64_t w, std::uint64_t& lowered) {
    const std::uint64_t high = w & kHighBits;
    if (!high) {
        lowered = LowerAsciiBytes(w);
        return true;
    }
    const std::uint64_t c3 = BytesEqual(w, 0xC3);
    const std::uint64_t leads = c3 | BytesEqual(w, 0xC2);
    const std::uint64_t continuations = ContinuationBits(w);
    const std::uint64_t afterLead = ToNextByte(leads);
    if (high != (leads | afterLead) || (afterLead & ~continuations) || (leads & LastByteMask()))
        return false;
    const std::uint64_t bit5Clear = ~(w << 2) & kHighBits;
    const std::uint64_t capitals =
        ToNextByte(c3) & bit5Clear & ~BytesEqual(w, 0x97) & ~BytesEqual(w, 0x9F) & continuations;
    lowered = LowerAsciiBytes(w) | (capitals >> 2);
    return true;
}

// How many bytes of the word, in text order, come before the first byte with its high bit set.
std::size_t AsciiBytesBefore(std::uint64_t highBits) {
    const int bits =
        std::endian::native == std::endian::little ? std::countr_zero(highBits) : std::countl_zero(highBits);
    return static_cast<std::size_t>(bits / 8);
}

// Qt leaves characters with a special (multi-character) lower case alone; of those, only U+0130 has a
// simple mapping of its own, to a plain "i".
char32_t SimpleLower(char32_t cp) {
    return cp == 0x0130 ? U'i' : QChar::toLower(cp);
}

// Latin, Greek and Cyrillic letters take two bytes; a table keeps the common non-ASCII case cheap.
char32_t TwoByteLower(char32_t cp) {
    static const std::array<char16_t, 0x800> table = [] {
        std::array<char16_t, 0x800> lowered{};
        for (char32_t c = 0x80; c < 0x800; ++c)
            lowered[c] = static_cast<char16_t>(SimpleLower(c));
        return lowered;
    }();
    return table[cp];
}

// The number of ASCII bytes from pos on, at most limit; whole words at a time, since most text is ASCII.
std::size_t AsciiRun(std::string_view text, std::size_t pos, std::size_t limit) {
    const std::size_t end = pos + std::min(limit, text.size() - pos);
    std::size_t i = pos;
    while (i + 8 <= end) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        if (const std::uint64_t highBits = w & kHighBits)
            return i + AsciiBytesBefore(highBits) - pos;
        i += 8;
    }
    while (i < end && static_cast<unsigned char>(text[i]) < 0x80)
        ++i;
    return i - pos;
}

char LowerAsciiByte(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c;
}

} // namespace

std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + pos;
    const std::size_t len = ValidSequenceLength(p, text.size() - pos);
    return len == 0 ? 1 : len;
}

std::size_t Utf8Advance(std::string_view text, std::size_t pos, std::size_t count) {
    while (count > 0 && pos < text.size()) {
        const std::size_t run = AsciiRun(text, pos, count);
        pos += run;
        count -= run;
        if (count > 0 && pos < text.size()) {
            pos += Utf8SequenceLength(text, pos);
            --count;
        }
    }
    return pos;
}

std::size_t Utf8CodePointCount(std::string_view text) {
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t run = AsciiRun(text, pos, text.size());
        pos += run;
        count += run;
        if (pos < text.size()) {
            pos += Utf8SequenceLength(text, pos);
            ++count;
        }
    }
    return count;
}

bool IsValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    while (p < end) {
        // Runs of plain ASCII, which most of any text is, are passed eight bytes at a time, and the ASCII bytes of
        // a word with a high bit in one step up to that byte.
        if (end - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            if (const std::uint64_t highBits = w & kHighBits; highBits == 0) {
                p += 8;
                continue;
            } else if (const std::size_t ascii = AsciiBytesBefore(highBits); ascii > 0) {
                p += ascii;
                continue;
            }
        } else if (*p < 0x80) {
            ++p;
            continue;
        }
        const std::size_t len = ValidSequenceLength(p, static_cast<std::size_t>(end - p));
        if (len == 0)
            return false;
        p += len;
    }
    return true;
}

std::size_t Utf8CodePointCountValid(std::string_view text) {
    std::size_t continuations = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        continuations += HighBitCount(ContinuationBits(w));
    }
    for (; i < text.size(); ++i)
        continuations += IsContinuation(static_cast<unsigned char>(text[i]));
    return text.size() - continuations;
}

std::size_t Utf8AdvanceValid(std::string_view text, std::size_t pos, std::size_t count) {
    while (pos + 8 <= text.size()) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + pos, 8);
        const auto starts = 8 - HighBitCount(ContinuationBits(w));
        if (starts > count)
            break;
        count -= starts;
        pos += 8;
    }
    for (; pos < text.size(); ++pos) {
        if (!IsContinuation(static_cast<unsigned char>(text[pos]))) {
            if (count == 0)
                break;
            --count;
        }
    }
    return pos;
}

void AppendUtf8(std::string& text, char32_t codePoint) {
    char bytes[4];
    text.append(bytes, static_cast<std::size_t>(EncodeUtf8(codePoint, bytes) - bytes));
}

std::size_t Utf8BoundaryAtOrAfter(std::string_view text, std::size_t pos) {
    while (pos < text.size() && IsContinuation(static_cast<unsigned char>(text[pos])))
        ++pos;
    return pos;
}

std::size_t AppendLowerCase(std::string_view text, std::string& buffer, std::size_t used, bool& allValid) {
    // A lowered code point never needs more than one and a half times the bytes of the original
    // (two bytes at most become three).
    const std::size_t capacity = used + text.size() + text.size() / 2 + 8;
    if (buffer.size() < capacity)
        buffer.resize(std::max(capacity, buffer.size() * 2));
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    char* const begin = buffer.data();
    char* out = begin + used;
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = in[i];
        if (i + 8 <= n) {
            // All eight bytes are stored, but only those that count are kept; the rest is overwritten next.
            // The buffer's slack leaves room for the whole word.
            std::uint64_t w;
            std::memcpy(&w, in + i, 8);
            std::uint64_t lowered;
            if (LowerLatin1Word(w, lowered)) {
                std::memcpy(out, &lowered, 8);
                i += 8;
                out += 8;
                continue;
            }
            if (c < 0x80) {
                lowered = LowerAsciiBytes(w);
                std::memcpy(out, &lowered, 8);
                const std::size_t ascii = AsciiBytesBefore(w & kHighBits);
                i += ascii;
                out += ascii;
                continue;
            }
        } else if (c < 0x80) {
            *out++ = LowerAsciiByte(static_cast<char>(c));
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF && i + 1 < n && IsContinuation(in[i + 1])) {
            out = EncodeUtf8(TwoByteLower((char32_t(c & 0x1F) << 6) | (in[i + 1] & 0x3F)), out);
            i += 2;
            continue;
        }
        const std::size_t len = ValidSequenceLength(in + i, n - i);
        if (len == 0) {
            allValid = false;
            *out++ = static_cast<char>(c);
            ++i;
            continue;
        }
        out = EncodeUtf8(SimpleLower(DecodeValid(in + i, len)), out);
        i += len;
    }
    return static_cast<std::size_t>(out - begin);
}

std::string_view LowerCaseInto(std::string_view text, std::string& buffer) {
    bool allValid = true;
    const std::size_t used = AppendLowerCase(text, buffer, 0, allValid);
    return {buffer.data(), used};
}

std::string LowerCase(std::string_view text) {
    std::string buffer;
    return std::string(LowerCaseInto(text, buffer));
}
