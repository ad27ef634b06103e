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

// How a password's bits of chance read to a person: below 50 weak, below 80 fair, from 80 on strong.
enum class TPasswordStrength { Weak, Fair, Strong };
[[nodiscard]] TPasswordStrength StrengthOfBits(double bits);
// An estimate for a password chosen by hand, which has no known alphabet: its length in characters times
// log2 of the classes it draws on (26 small letters, 26 capitals, 10 digits, 33 other ASCII signs, 100 for
// anything beyond ASCII). It overrates words and patterns; it is a hint, not a measure.
[[nodiscard]] double EstimateStrengthBits(const std::string& password);

// Splits UTF-8 text into its characters, each one code point of one to four bytes.
[[nodiscard]] std::vector<std::string> SplitCodePoints(const std::string& text);
