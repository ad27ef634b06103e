/*
 * Builds an alphabet from the switches, splits it into code points, and turns bytes from the
 * injected source into one alphabet character each; the same alphabet gives the strength in bits.
 * StrengthOfBits grades any bit count, and EstimateStrengthBits guesses the bits of a password
 * typed by hand from the character classes it uses.
 */
#include "tools/upasswordgenerator.h"

#include "core/uutf8text.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace {

const char* const SmallLetters = "abcdefghijklmnopqrstuvwxyz";
const char* const Capitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char* const Digits = "0123456789";
// The section sign is the only character outside ASCII: two bytes here, one character when drawn.
const char* const SpecialChars = "!\"\u00a7$%&/()[]{}+*#'-.,><|";

} // namespace

// Steps by the length the lead byte announces, so the two-byte section sign comes out as one
// piece; substr stops at the text's end if the last character is cut short.
std::vector<std::string> SplitCodePoints(const std::string& text) {
    std::vector<std::string> result;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = Utf8LeadLength(static_cast<unsigned char>(text[i]));
        result.push_back(text.substr(i, n));
        i += n;
    }
    return result;
}

TPasswordGenerator::TPasswordGenerator() : FSource(GenerateRandomBytes) {}

TPasswordGenerator::TPasswordGenerator(TRandomByteSource source) : FSource(std::move(source)) {}

std::string TPasswordGenerator::BuildAlphabet() const {
    std::string alphabet = SmallLetters;
    if (UseCapitals)
        alphabet += Capitals;
    if (UseNumbers)
        alphabet += Digits;
    if (UseSpecialChars)
        alphabet += SpecialChars;
    // Filtering after joining removes the look-alikes from every class at once; the small letters
    // alone still leave 25 characters, so the alphabet is never empty.
    if (AvoidLookAlikes)
        alphabet.erase(std::remove_if(alphabet.begin(), alphabet.end(),
                                      [](char c) { return c == 'l' || c == '1' || c == 'I' || c == 'O' || c == '0'; }),
                       alphabet.end());
    return alphabet;
}

double TPasswordGenerator::StrengthBits(int length) const {
    // A negative length counts as 0. Example: with capitals and numbers on, the alphabet has 62
    // characters, so 16 characters carry 16 × log2 62 ≈ 95.3 bits.
    return std::max(0, length) * std::log2(static_cast<double>(SplitCodePoints(BuildAlphabet()).size()));
}

std::string TPasswordGenerator::Generate(int length) const {
    if (length < 1)
        throw std::runtime_error("Password length must be greater than 0");
    const std::vector<std::string> alphabet = SplitCodePoints(BuildAlphabet());
    const std::size_t count = static_cast<std::size_t>(length);
    // Four bytes are asked for per character; a short answer throws before any byte is read.
    TBytes random = FSource(4 * count);
    if (random.size() < 4 * count)
        throw std::runtime_error("Random source returned too few bytes");
    std::string password;
    for (std::size_t i = 0; i < count; ++i) {
        // The first three bytes of each four, low byte first, give a number below 2^24 that picks
        // the character by its remainder.
        const std::uint32_t value = random[4 * i] | (random[4 * i + 1] << 8) | (random[4 * i + 2] << 16);
        password += alphabet[value % alphabet.size()];
    }
    // The random bytes are wiped before their buffer is freed.
    SecureWipe(random.data(), random.size());
    return password;
}

TPasswordStrength StrengthOfBits(double bits) {
    // Example: 49.9 bits is weak, 50 is fair and 80 is strong.
    if (bits < 50)
        return TPasswordStrength::Weak;
    if (bits < 80)
        return TPasswordStrength::Fair;
    return TPasswordStrength::Strong;
}

// Walks the bytes in place: a password is never copied into buffers that are not wiped.
double EstimateStrengthBits(const std::string& password) {
    bool small = false;
    bool capitals = false;
    bool digits = false;
    bool signs = false;
    bool beyondAscii = false;
    std::size_t characters = 0;
    for (const char byte : password) {
        const auto c = static_cast<unsigned char>(byte);
        // Bytes of the form 10xxxxxx continue a UTF-8 character; skipping them counts each
        // character once.
        if ((c & 0xC0) == 0x80)
            continue; // the rest of a character counted at its first byte
        ++characters;
        if (c >= 0x80)
            beyondAscii = true;
        else if (c >= 'a' && c <= 'z')
            small = true;
        else if (c >= 'A' && c <= 'Z')
            capitals = true;
        else if (c >= '0' && c <= '9')
            digits = true;
        else
            signs = true;
    }
    const int pool =
        (small ? 26 : 0) + (capitals ? 26 : 0) + (digits ? 10 : 0) + (signs ? 33 : 0) + (beyondAscii ? 100 : 0);
    // Example: "abc1" is 4 characters from a pool of 36, about 20.7 bits; an empty password has no
    // pool and gives 0.
    return pool == 0 ? 0.0 : static_cast<double>(characters) * std::log2(static_cast<double>(pool));
}
