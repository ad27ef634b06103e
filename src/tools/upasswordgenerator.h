// Random passwords of a chosen length from an alphabet picked by three switches. Knows no widget.
#pragma once

#include "crypto/ulockleafcrypto.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Where the random bytes come from: the system's generator in the program, a scripted source in tests.
using TRandomByteSource = std::function<TBytes(std::size_t count)>;

class TPasswordGenerator {
public:
    TPasswordGenerator();
    explicit TPasswordGenerator(TRandomByteSource source);

    bool UseSpecialChars = false;
    bool UseNumbers = false;
    bool UseCapitals = false;
    // Leaves out l, 1, I, O and 0, which many fonts draw alike.
    bool AvoidLookAlikes = false;

    // Exactly length characters (code points); throws std::runtime_error for a length below 1.
    [[nodiscard]] std::string Generate(int length) const;
    // The alphabet for the current switches as UTF-8 text.
    [[nodiscard]] std::string BuildAlphabet() const;
    // How many bits of chance a password of length characters from the current alphabet carries.
    [[nodiscard]] double StrengthBits(int length) const;

private:
    TRandomByteSource FSource;
};

// Splits UTF-8 text into its characters, each one code point of one to four bytes.
[[nodiscard]] std::vector<std::string> SplitCodePoints(const std::string& text);
