// UTF-8 walking and the case folding used by the search: one code point at a time, so that the n-th code
// point of a lowered text is the lowered n-th code point of the original.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A byte that does not start a valid sequence counts as one code point of its own and is kept as it is.
[[nodiscard]] std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos);

// Byte offset reached after stepping over count code points from pos (at most to the end of the text).
[[nodiscard]] std::size_t Utf8Advance(std::string_view text, std::size_t pos, std::size_t count);

[[nodiscard]] std::size_t Utf8CodePointCount(std::string_view text);

// How many bytes a sequence starting with lead claims (1 to 4), without looking at the bytes that follow.
[[nodiscard]] constexpr std::size_t Utf8LeadLength(unsigned char lead) {
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// Whether every byte belongs to a valid sequence: no overlong forms, no surrogates, nothing above U+10FFFF.
[[nodiscard]] bool IsValidUtf8(std::string_view text);

// The same for text known to be valid UTF-8, where every byte but a continuation byte starts a code point.
[[nodiscard]] std::size_t Utf8AdvanceValid(std::string_view text, std::size_t pos, std::size_t count);
[[nodiscard]] std::size_t Utf8CodePointCountValid(std::string_view text);

// codePoint must be at most U+10FFFF and no surrogate.
void AppendUtf8(std::string& text, char32_t codePoint);

// UTF-16 surrogates, as "\uXXXX" escapes spell characters above U+FFFF: a high one followed by a low one is
// one character, and either alone is none.
[[nodiscard]] constexpr bool IsHighSurrogate(char32_t code) {
    return code >= 0xD800 && code <= 0xDBFF;
}
[[nodiscard]] constexpr bool IsLowSurrogate(char32_t code) {
    return code >= 0xDC00 && code <= 0xDFFF;
}
[[nodiscard]] constexpr char32_t CombineSurrogates(char32_t high, char32_t low) {
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// The first code point start at or after pos: where a text may be cut into pieces that are lowered one by one.
[[nodiscard]] std::size_t Utf8BoundaryAtOrAfter(std::string_view text, std::size_t pos);

// Lowering is the Unicode simple case mapping, independent of the locale.
// AppendLowerCase writes the lowered text at byte offset used of buffer (growing it as needed) and returns the
// new end; the buffer's size is capacity, not content, so one buffer serves a whole walk over many texts
// without clearing or reallocating. allValid is cleared when the text is not valid UTF-8, else left alone.
[[nodiscard]] std::size_t AppendLowerCase(std::string_view text, std::string& buffer, std::size_t used, bool& allValid);
// The lowered text, held in buffer.
[[nodiscard]] std::string_view LowerCaseInto(std::string_view text, std::string& buffer);
[[nodiscard]] std::string LowerCase(std::string_view text);
