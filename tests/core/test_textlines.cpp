/*
 * Checks the text helpers: splitting into lines at LF, CRLF and CR with a leading UTF-8 byte order
 * mark dropped, trimming blanks and control bytes from both ends, reading and writing single hex
 * digits, and appending bytes as hex.
 */
#include "core/utextlines.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A final line break adds no empty line, CRLF counts as one break, so "\n\r\n" gives two empty
// lines, and a leading byte order mark is not part of the first line.
TEST(TextLines, SplitAtEveryKindOfLineBreak) {
    const struct {
        std::string Text;
        std::vector<std::string> Lines;
    } cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\n", {"one"}},
        {"one\r\ntwo\rthree\nfour", {"one", "two", "three", "four"}},
        {"\n\r\n", {"", ""}},
        {"\xEF\xBB\xBFkey=value\r\n", {"key=value"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitTextLines(c.Text), c.Lines) << testing::PrintToString(c.Text);
}

TEST(TextLines, TrimRemovesBlanksAndControlsAtBothEnds) {
    // The control byte \x01 goes along with the blanks, while the double blank inside the value
    // stays.
    EXPECT_EQ(TrimControls(" \t\x01value with  inner blanks\r\n "), "value with  inner blanks");
    EXPECT_EQ(TrimControls(" \t\n"), "");
    // Bytes of 0x80 and above are not controls, so a UTF-8 character at an end survives.
    EXPECT_EQ(TrimControls("\xC3\xBC"), "\xC3\xBC");
}

TEST(TextLines, HexDigitsInEitherCase) {
    const std::string digits = "0123456789abcdef";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        EXPECT_EQ(HexDigitValue(digits[i]), static_cast<int>(i));
        EXPECT_EQ(HexDigitValue(static_cast<char>(std::toupper(digits[i]))), static_cast<int>(i));
    }
    // Each of these sits just outside a digit or letter range ('/' and ':' around 0-9, '@' and '`'
    // before A and a, 'g' and 'G' after f), or is NUL or a high byte.
    for (const char c : {'g', 'G', '/', ':', '@', '`', ' ', '\0', '\xC3'})
        EXPECT_EQ(HexDigitValue(c), -1) << static_cast<int>(c);
}

TEST(TextLines, HexDigitsWrittenInTheCaseAsked) {
    for (unsigned value = 0; value < 16; ++value) {
        EXPECT_EQ(HexDigitValue(HexDigit(value)), static_cast<int>(value));
        EXPECT_EQ(HexDigit(value, THexCase::Upper), std::toupper(HexDigit(value)));
    }
    // Only the low four bits count: 0x1A gives the digit for 0xA.
    EXPECT_EQ(HexDigit(0x1A), 'a');
}

TEST(TextLines, HexOfBytesAppendsTwoDigitsEach) {
    const std::uint8_t bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
    std::string out = "id:";
    AppendHex(out, bytes, sizeof(bytes));
    EXPECT_EQ(out, "id:000fa5ff");
    out.clear();
    AppendHex(out, bytes, sizeof(bytes), THexCase::Upper);
    EXPECT_EQ(out, "000FA5FF");
    // A count of zero appends nothing and leaves the earlier text as it was.
    AppendHex(out, bytes, 0);
    EXPECT_EQ(out, "000FA5FF");
}

} // namespace
