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

// The same for text known to be valid UTF-8, where every byte but a continuation byte starts a code point.
[[nodiscard]] std::size_t Utf8AdvanceValid(std::string_view text, std::size_t pos, std::size_t count);
[[nodiscard]] std::size_t Utf8CodePointCountValid(std::string_view text);

// Unicode simple case mapping, independent of the locale. The result lives in buffer, which only ever grows,
// so that one buffer serves a whole walk over many texts without clearing or reallocating.
// Appends the lowered text at byte offset used of buffer (growing it as needed) and returns the new end. Texts
// lowered piece by piece must be cut at code point boundaries (Utf8BoundaryAtOrAfter). allValid is cleared
// when the text is not valid UTF-8, and left alone otherwise.
[[nodiscard]] std::size_t AppendLowerCase(std::string_view text, std::string& buffer, std::size_t used, bool& allValid);
[[nodiscard]] std::size_t Utf8BoundaryAtOrAfter(std::string_view text, std::size_t pos);
[[nodiscard]] std::string_view LowerCaseInto(std::string_view text, std::string& buffer);
[[nodiscard]] std::string LowerCase(std::string_view text);
