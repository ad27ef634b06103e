// Line splitting, trimming and hexadecimal digits (read and written), shared by the catalogue, settings and exchange
// readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Splits at CR LF, LF or CR. A UTF-8 byte order mark at the start is dropped; a line break at the very end
// does not start another, empty line.
[[nodiscard]] std::vector<std::string> SplitTextLines(const std::string& text);

// Removes leading and trailing blanks and control characters (every character up to U+0020).
[[nodiscard]] std::string TrimControls(const std::string& text);

// The value of a hexadecimal digit (either case), or -1 when c is none.
[[nodiscard]] int HexDigitValue(char c);

enum class THexCase { Lower, Upper };
// The hexadecimal digit of value's low four bits.
[[nodiscard]] char HexDigit(unsigned value, THexCase letters = THexCase::Lower);
// Appends the two hexadecimal digits of every byte, high digit first.
void AppendHex(std::string& out, const std::uint8_t* bytes, std::size_t count, THexCase letters = THexCase::Lower);
