#include "core/utextlines.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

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
    EXPECT_EQ(TrimControls(" \t\x01value with  inner blanks\r\n "), "value with  inner blanks");
    EXPECT_EQ(TrimControls(" \t\n"), "");
    EXPECT_EQ(TrimControls("\xC3\xBC"), "\xC3\xBC");
}

TEST(TextLines, HexDigitsInEitherCase) {
    const std::string digits = "0123456789abcdef";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        EXPECT_EQ(HexDigitValue(digits[i]), static_cast<int>(i));
        EXPECT_EQ(HexDigitValue(static_cast<char>(std::toupper(digits[i]))), static_cast<int>(i));
    }
    for (const char c : {'g', 'G', '/', ':', '@', '`', ' ', '\0', '\xC3'})
        EXPECT_EQ(HexDigitValue(c), -1) << static_cast<int>(c);
}

} // namespace
