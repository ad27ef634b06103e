// The Base64 kernels the dispatch picks one of per crypto path, and the alphabet they share with the decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr char Base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// ---- Base64 encoding ---------------------------------------------------------------------------------------
// The text of count bytes at out, "="-padded: (count + 2) / 3 * 4 characters; returns them. _Plain is standard C++
// with a table of character pairs, _Ssse3 encodes twelve bytes per step (the processor must have SSSE3).
std::size_t Base64_EncodeInto_Plain(const std::uint8_t* bytes, std::size_t count, char* out);
std::size_t Base64_EncodeInto_Ssse3(const std::uint8_t* bytes, std::size_t count, char* out);
// The same text in lines of lineWidth characters (a multiple of 4), each followed by a line break; returns the
// characters written.
std::size_t Base64_EncodeLinesInto_Plain(const std::uint8_t* bytes, std::size_t count, std::size_t lineWidth,
                                         char* out);
std::size_t Base64_EncodeLinesInto_Ssse3(const std::uint8_t* bytes, std::size_t count, std::size_t lineWidth,
                                         char* out);
// ---- Base64 decoding ---------------------------------------------------------------------------------------
// Decodes text from position on sixteen alphabet characters at a time, as long as all sixteen are in the alphabet,
// into out (twelve bytes per step, written as sixteen: out needs four bytes of room beyond them); moves position
// and out past what it decoded. The plain decoder needs no such kernel (the processor must have SSSE3).
void Base64_DecodeRuns_Ssse3(std::string_view text, std::size_t& position, std::uint8_t*& out);
