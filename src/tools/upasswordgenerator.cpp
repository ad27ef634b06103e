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
    if (AvoidLookAlikes)
        alphabet.erase(std::remove_if(alphabet.begin(), alphabet.end(),
                                      [](char c) { return c == 'l' || c == '1' || c == 'I' || c == 'O' || c == '0'; }),
                       alphabet.end());
    return alphabet;
}

double TPasswordGenerator::StrengthBits(int length) const {
    return std::max(0, length) * std::log2(static_cast<double>(SplitCodePoints(BuildAlphabet()).size()));
}

std::string TPasswordGenerator::Generate(int length) const {
    if (length < 1)
        throw std::runtime_error("Password length must be greater than 0");
    const std::vector<std::string> alphabet = SplitCodePoints(BuildAlphabet());
    const std::size_t count = static_cast<std::size_t>(length);
    TBytes random = FSource(4 * count);
    if (random.size() < 4 * count)
        throw std::runtime_error("Random source returned too few bytes");
    std::string password;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t value = random[4 * i] | (random[4 * i + 1] << 8) | (random[4 * i + 2] << 16);
        password += alphabet[value % alphabet.size()];
    }
    SecureWipe(random.data(), random.size());
    return password;
}
