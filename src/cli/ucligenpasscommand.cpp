/*
 * Prints one generated password and a line break. Capitals and numbers are on unless turned off,
 * special characters come only with --special, and the length comes from -l.
 */
#include "cli/uclicommands.h"
#include "cli/uclioptions.h"
#include "cli/uclistreams.h"
#include "cli/ucliusage.h"
#include "tools/upasswordgenerator.h"

#include <charconv>

namespace {
// The same range as the password generator window offers.
constexpr int minLength = 4;
constexpr int maxLength = 128;
constexpr int defaultLength = 16;

// Examples: no -l gives 16 and "8" gives 8, while "8x", "", "+8", "3" and "200" throw a usage
// error.
int ParseLength(const std::optional<std::string>& text) {
    if (!text)
        return defaultLength;
    int length = 0;
    const char* end = text->data() + text->size();
    const auto [last, error] = std::from_chars(text->data(), end, length);
    // The check last != end rejects trailing text such as "12 " that from_chars would otherwise
    // stop before.
    if (error != std::errc() || last != end || length < minLength || length > maxLength)
        throw ECliUsage("the length must be a whole number from " + std::to_string(minLength) + " to " +
                        std::to_string(maxLength));
    return length;
}
} // namespace

void RunGeneratePassword(const TCliOptions& options) {
    TPasswordGenerator generator;
    generator.UseCapitals = !options.HasFlag("--no-capitals");
    generator.UseNumbers = !options.HasFlag("--no-numbers");
    generator.UseSpecialChars = options.HasFlag("--special");
    const std::string password = generator.Generate(ParseLength(options.Value("-l")));
    WriteStandardOutput(password + "\n");
}
