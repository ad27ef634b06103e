// Hex text <-> bytes for writing published test vectors as they are printed.
#pragma once

#include "crypto/ulockleafcrypto.h"

#include <stdexcept>
#include <string>
#include <string_view>

// Two digits make each byte, high digit first, in either case: "0aFf" gives {0x0A, 0xFF}. An odd
// length or any non-hex character throws std::invalid_argument, and empty text gives no bytes.
inline TBytes FromHex(std::string_view hex) {
    auto nibble = [](char c) -> std::uint8_t {
        if (c >= '0' && c <= '9') {
            return static_cast<std::uint8_t>(c - '0');
        }
        if (c >= 'a' && c <= 'f') {
            return static_cast<std::uint8_t>(c - 'a' + 10);
        }
        if (c >= 'A' && c <= 'F') {
            return static_cast<std::uint8_t>(c - 'A' + 10);
        }
        throw std::invalid_argument("not a hex digit");
    };
    if (hex.size() % 2 != 0) {
        throw std::invalid_argument("odd hex length");
    }
    TBytes bytes(hex.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>((nibble(hex[2 * i]) << 4) | nibble(hex[2 * i + 1]));
    }
    return bytes;
}

// Writes two lowercase digits per byte, high nibble first: {0x0A, 0xFF} gives "0aff".
template <typename Bytes> std::string ToHex(const Bytes& bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    for (const std::uint8_t b : bytes) {
        hex += Digits[b >> 4];
        hex += Digits[b & 15];
    }
    return hex;
}

// The digits must fill the array exactly, so a 32-byte array needs 64 digits; any other count
// throws.
template <typename Array> Array ArrayFromHex(std::string_view hex) {
    const TBytes bytes = FromHex(hex);
    Array array{};
    if (bytes.size() != array.size()) {
        throw std::invalid_argument("hex length does not fit");
    }
    std::copy(bytes.begin(), bytes.end(), array.begin());
    return array;
}

// Copies each character as one byte, with no terminator added.
inline TBytes BytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}
