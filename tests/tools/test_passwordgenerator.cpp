/*
 * Tests the password generator in two ways. A scripted byte source lets each drawn character be
 * traced back to its bytes, and the real source checks that every character of each alphabet can
 * turn up. The switches decide which character sets join the alphabet, and the sets always come in
 * a fixed order. Generate takes four bytes per character from its source. Characters are counted
 * by code point, because the section sign in the special set takes two bytes in UTF-8. The last
 * tests check the bit strength for a generated length, and the estimate and its word for a typed
 * password.
 */
#include "tools/upasswordgenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

namespace {

// Hands out the given bytes and records how many were asked for.
struct TScriptedBytes {
    // The bytes to hand out; zeros pad them, or they are cut, to exactly the count asked for.
    TBytes Bytes;
    // The count of the latest request only, overwritten on each call.
    std::size_t Asked = 0;
};

// The source keeps a reference to script, so script must outlive the returned generator, as it
// does in each test's own scope.
TPasswordGenerator ScriptedGenerator(TScriptedBytes& script) {
    return TPasswordGenerator([&script](std::size_t count) {
        script.Asked = count;
        TBytes out = script.Bytes;
        out.resize(count, 0);
        return out;
    });
}

// Works on a copy and leaves AvoidLookAlikes as the generator had it.
TPasswordGenerator WithSwitches(TPasswordGenerator generator, bool capitals, bool numbers, bool special) {
    generator.UseCapitals = capitals;
    generator.UseNumbers = numbers;
    generator.UseSpecialChars = special;
    return generator;
}

const std::string Small = "abcdefghijklmnopqrstuvwxyz";
const std::string Caps = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const std::string Digits = "0123456789";
// Twenty-three code points in twenty-four bytes, since the section sign is two bytes.
const std::string Special = "!\"\xC2\xA7$%&/()[]{}+*#'-.,><|";

} // namespace

TEST(PasswordGenerator, SwitchesStartOff) {
    TPasswordGenerator generator;
    EXPECT_FALSE(generator.UseSpecialChars);
    EXPECT_FALSE(generator.UseNumbers);
    EXPECT_FALSE(generator.UseCapitals);
}

TEST(PasswordGenerator, AlphabetPiecesInOrder) {
    struct Case {
        bool Capitals, Numbers, SpecialChars;
        std::string Alphabet;
        std::size_t Characters;
    };
    // The pieces always join as small letters, capitals, digits, special characters, whatever
    // switches are on; for example, 26 + 23 = 49 with special characters alone.
    const Case cases[] = {
        {false, false, false, Small, 26},
        {true, false, false, Small + Caps, 52},
        {false, true, false, Small + Digits, 36},
        {false, false, true, Small + Special, 49},
        {true, true, false, Small + Caps + Digits, 62},
        {true, true, true, Small + Caps + Digits + Special, 85},
    };
    for (const Case& c : cases) {
        const auto generator = WithSwitches(TPasswordGenerator(), c.Capitals, c.Numbers, c.SpecialChars);
        EXPECT_EQ(generator.BuildAlphabet(), c.Alphabet);
        // Counted by code point; the byte length of any alphabet with special characters is one
        // more.
        EXPECT_EQ(SplitCodePoints(generator.BuildAlphabet()).size(), c.Characters);
    }
}

TEST(PasswordGenerator, LengthBelowOneRefused) {
    TPasswordGenerator generator;
    // Zero and negative lengths all throw before any byte is drawn; ADD_FAILURE is reached only if
    // one is accepted.
    for (int length : {0, -1, -1000}) {
        try {
            (void)generator.Generate(length);
            ADD_FAILURE() << "length " << length << " accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Password length must be greater than 0");
        }
    }
}

// Each character takes four bytes: the first three as a little-endian number modulo the alphabet size,
// the fourth drawn but unused.
TEST(PasswordGenerator, IndexArithmetic) {
    struct Case {
        bool Capitals, Numbers, SpecialChars;
        TBytes Bytes;
        std::string Expected;
    };
    const Case cases[] = {
        // 0 -> 'a'; 25 -> 'z'; 26 wraps to 'a' with small letters only.
        {false, false, false, {0, 0, 0, 0, 25, 0, 0, 0, 26, 0, 0, 0}, "aza"},
        // The fourth byte is ignored: 0xFF there changes nothing.
        {false, false, false, {1, 0, 0, 0xFF}, "b"},
        // Little-endian: 0x000100 = 256; 256 % 26 = 22 -> 'w'. 0x010000 = 65536; 65536 % 26 = 16 -> 'q'.
        {false, false, false, {0, 1, 0, 0, 0, 0, 1, 0}, "wq"},
        // Largest value 0xFFFFFF = 16777215; % 85 = 16777215 - 85 * 197379 = 0 -> 'a'; % 62 = 15 -> 'p'.
        {true, true, true, {0xFF, 0xFF, 0xFF, 0}, "a"},
        {true, true, false, {0xFF, 0xFF, 0xFF, 0}, "p"},
        // Special characters only (49): index 28 is the section sign, drawn whole; 48 is '|'.
        {false, false, true, {28, 0, 0, 0, 48, 0, 0, 0, 26, 0, 0, 0}, "\xC2\xA7|!"},
        // Index 84 of the full alphabet is the last special character; 300 % 85 = 45 -> 'T'.
        {true, true, true, {84, 0, 0, 0, 0x2C, 0x01, 0, 0}, "|T"},
    };
    for (const Case& c : cases) {
        TScriptedBytes script{c.Bytes};
        const auto generator = WithSwitches(ScriptedGenerator(script), c.Capitals, c.Numbers, c.SpecialChars);
        // Four scripted bytes make one character, so twelve bytes make a three-character password.
        const std::size_t length = c.Bytes.size() / 4;
        EXPECT_EQ(generator.Generate(static_cast<int>(length)), c.Expected);
        // The generator asks its source for exactly four bytes per character, no more and no
        // fewer.
        EXPECT_EQ(script.Asked, 4 * length);
    }
}

TEST(PasswordGenerator, SectionSignCountsAsOneCharacter) {
    // Index 28 of small letters plus special characters is the section sign, four times.
    TScriptedBytes script{{28, 0, 0, 0, 28, 0, 0, 0, 28, 0, 0, 0, 28, 0, 0, 0}};
    const auto generator = WithSwitches(ScriptedGenerator(script), false, false, true);
    const std::string password = generator.Generate(4);
    EXPECT_EQ(SplitCodePoints(password).size(), 4u);
    // Four characters of two bytes each: the length asked for counts characters, not bytes.
    EXPECT_EQ(password.size(), 8u);
}

TEST(PasswordGenerator, ShortRandomSourceIsAnError) {
    // For 4 characters the source is asked for 16 bytes and returns 15, which Generate must
    // refuse.
    TPasswordGenerator generator([](std::size_t count) { return TBytes(count - 1, 0); });
    EXPECT_THROW((void)generator.Generate(4), std::runtime_error);
}

// A large real sample: every character of each alphabet turns up and nothing else ever does.
TEST(PasswordGenerator, RealSourceReachesWholeAlphabet) {
    // Each row is capitals, numbers, special characters.
    const bool switches[][3] = {{false, false, false}, {true, true, false}, {false, false, true}, {true, true, true}};
    for (const auto& s : switches) {
        const auto generator = WithSwitches(TPasswordGenerator(), s[0], s[1], s[2]);
        const auto alphabet = SplitCodePoints(generator.BuildAlphabet());
        const std::set<std::string> allowed(alphabet.begin(), alphabet.end());
        std::map<std::string, int> seen;
        // 40 rounds of 128 characters give 5120 draws for at most 85 characters.
        for (int round = 0; round < 40; ++round) {
            const std::string password = generator.Generate(128);
            const auto characters = SplitCodePoints(password);
            ASSERT_EQ(characters.size(), 128u);
            for (const auto& ch : characters) {
                ASSERT_TRUE(allowed.count(ch)) << "unexpected character " << ch;
                ++seen[ch];
            }
        }
        // Together with the check above, the characters seen are exactly the alphabet.
        EXPECT_EQ(seen.size(), allowed.size());
    }
}

namespace {
TEST(PasswordGenerator, LookAlikesLeftOutOnlyWhenAsked) {
    // The source returns zeros and is never drawn from here, since only alphabets are built.
    TPasswordGenerator generator([](std::size_t count) { return TBytes(count, 0); });
    generator.UseCapitals = generator.UseNumbers = generator.UseSpecialChars = true;
    const std::string full = generator.BuildAlphabet();
    generator.AvoidLookAlikes = true;
    const std::string reduced = generator.BuildAlphabet();
    // With every set on, 85 characters drop to 80, as five look-alikes go.
    EXPECT_EQ(SplitCodePoints(full).size() - 5, SplitCodePoints(reduced).size());
    for (const char c : std::string("l1IO0"))
        EXPECT_EQ(reduced.find(c), std::string::npos) << c;
}

// Bits = length × log2(alphabet size), the alphabets as the switches build them.
TEST(PasswordGenerator, StrengthInBits) {
    struct TCase {
        bool Capitals, Numbers, Special, LookAlikes;
        int Length;
        double Bits;
    };
    // 57 is 62 less the five look-alikes; a length of 0 gives 0 bits.
    const TCase cases[] = {{false, false, false, false, 10, 10 * std::log2(26.0)},
                           {true, true, false, false, 16, 16 * std::log2(62.0)},
                           {true, true, true, false, 20, 20 * std::log2(85.0)},
                           {true, true, false, true, 16, 16 * std::log2(57.0)},
                           {false, false, false, false, 0, 0.0}};
    for (const TCase& c : cases) {
        TPasswordGenerator generator;
        generator.UseCapitals = c.Capitals;
        generator.UseNumbers = c.Numbers;
        generator.UseSpecialChars = c.Special;
        generator.AvoidLookAlikes = c.LookAlikes;
        EXPECT_NEAR(generator.StrengthBits(c.Length), c.Bits, 1e-9) << c.Length;
    }
}

// A typed password's estimate: its characters times log2 of the classes it uses, and the word for the bits.
TEST(PasswordStrength, EstimateOfATypedPasswordAndItsWord) {
    struct TCase {
        std::string Password;
        double Bits;
        TPasswordStrength Strength;
    };
    // The typed estimate counts code points, so the last password is 3 characters though 6 bytes.
    // The traced values are 37.6 bits (Weak), 78.8 (Fair), 164.7 (Strong) and 19.9 (Weak).
    const TCase cases[] = {{"", 0.0, TPasswordStrength::Weak},
                           {"password", 8 * std::log2(26.0), TPasswordStrength::Weak},
                           {"Tr0ub4dor&3x", 12 * std::log2(95.0), TPasswordStrength::Fair},
                           {"correct horse battery staple", 28 * std::log2(59.0), TPasswordStrength::Strong},
                           {"\xC3\xA4\xC3\xB6\xC3\xBC", 3 * std::log2(100.0), TPasswordStrength::Weak}};
    for (const TCase& c : cases) {
        EXPECT_NEAR(EstimateStrengthBits(c.Password), c.Bits, 1e-9) << c.Password;
        EXPECT_EQ(StrengthOfBits(EstimateStrengthBits(c.Password)), c.Strength) << c.Password;
    }
    // The bounds: below 50 bits is Weak, from 50 up to below 80 is Fair, and from 80 is Strong.
    EXPECT_EQ(StrengthOfBits(49.9), TPasswordStrength::Weak);
    EXPECT_EQ(StrengthOfBits(50), TPasswordStrength::Fair);
    EXPECT_EQ(StrengthOfBits(79.9), TPasswordStrength::Fair);
    EXPECT_EQ(StrengthOfBits(80), TPasswordStrength::Strong);
}
} // namespace
