/*
 * Checks how entry titles become names that are usable as file names, and how they are read back.
 * MakeSafeTitle percent-escapes the characters that file names cannot carry and cuts long results
 * without splitting a character or an escape. TitleFromSafeTitle undoes the escaping.
 * ParseEntryFileStem splits an optional leading number from the decoded title, and
 * MakeEntryFileStem builds such a stem from a zero-padded number and an escaped title.
 */
#include "model/usafename.h"

#include <gtest/gtest.h>

namespace {
// Each pair is checked in both directions, so every Safe value must decode back to exactly its
// Title.
struct TNameCase {
    const char* Title;
    const char* Safe;
};

class TSafeTitleTest : public ::testing::TestWithParam<TNameCase> {};

TEST_P(TSafeTitleTest, MakesTitlesSafeAndGivesThemBack) {
    const TNameCase& c = GetParam();
    EXPECT_EQ(MakeSafeTitle(c.Title), c.Safe);
    EXPECT_EQ(TitleFromSafeTitle(c.Safe), c.Title);
}

// '%' itself becomes %25, which keeps decoding unambiguous. Of "..", only the final dot is
// escaped, and only a trailing blank becomes %20 while inner blanks stay. Control bytes and DEL
// are escaped, non-ASCII letters pass unchanged, and the empty title stays empty.
INSTANTIATE_TEST_SUITE_P(Cases, TSafeTitleTest,
                         ::testing::Values(TNameCase{"Plain title", "Plain title"}, TNameCase{"a/b\\c", "a%2Fb%5Cc"},
                                           TNameCase{"Why? \"Because\" <x>|*:",
                                                     "Why%3F %22Because%22 %3Cx%3E%7C%2A%3A"},
                                           TNameCase{"100% sure", "100%25 sure"}, TNameCase{"..", ".%2E"},
                                           TNameCase{"ends with blank ", "ends with blank%20"},
                                           TNameCase{"line\nbreak\ttab\x7f", "line%0Abreak%09tab%7F"},
                                           TNameCase{"Ärger über Öl", "Ärger über Öl"}, TNameCase{"", ""}));

// 117 'x' plus four two-byte "ä" is 125 bytes, and the result keeps none of the "ä". In the same
// way the three-byte escape "%2F" is dropped whole rather than cut.
TEST(TSafeTitle, LongTitlesAreCutAtACharacterBoundary) {
    const std::string title = std::string(117, 'x') + "ääää";
    const std::string safe = MakeSafeTitle(title);
    EXPECT_LE(safe.size(), MaxSafeTitleBytes);
    EXPECT_EQ(safe, std::string(117, 'x')) << "a two-byte character is never split";
    EXPECT_EQ(MakeSafeTitle(std::string(116, 'x') + "/" + "yyy"), std::string(116, 'x')) << "nor an escape";
    // The kept text ends in the dot from ". more", and that dot is written as %2E.
    EXPECT_EQ(MakeSafeTitle(std::string(117, 'x') + ". more"), std::string(117, 'x') + "%2E")
        << "a cut that ends in a dot escapes it";
}

// A '%' that is not followed by two hex digits is kept literally: "%zz" has no hex digits and "%4"
// is too short.
TEST(TSafeTitle, AStrayPercentStaysAsItIs) {
    EXPECT_EQ(TitleFromSafeTitle("50%"), "50%");
    EXPECT_EQ(TitleFromSafeTitle("%zz%4"), "%zz%4");
}

// Order is 0 whenever HasOrder is false.
struct TStemCase {
    const char* Stem;
    bool HasOrder;
    long long Order;
    const char* Title;
};

class TEntryStemTest : public ::testing::TestWithParam<TStemCase> {};

TEST_P(TEntryStemTest, SplitsOrderAndTitle) {
    const TStemCase& c = GetParam();
    const TEntryFileStem stem = ParseEntryFileStem(c.Stem);
    EXPECT_EQ(stem.HasOrder, c.HasOrder);
    EXPECT_EQ(stem.Order, c.Order);
    EXPECT_EQ(stem.Title, c.Title);
}

// Leading zeros are dropped, and a stem made only of digits gives an empty title. Only the first
// blank after the number is removed. Digits followed by '-' are not an order, and the title part
// is decoded. A 22-digit run, beyond the range of long long, is not taken as an order, so the
// whole stem stays the title.
INSTANTIATE_TEST_SUITE_P(
    Cases, TEntryStemTest,
    ::testing::Values(TStemCase{"01 Title", true, 1, "Title"}, TStemCase{"12 2024 plans", true, 12, "2024 plans"},
                      TStemCase{"007", true, 7, ""}, TStemCase{"3  two blanks", true, 3, " two blanks"},
                      TStemCase{"notes", false, 0, "notes"}, TStemCase{"2024-plans", false, 0, "2024-plans"},
                      TStemCase{"01 a%2Fb", true, 1, "a/b"},
                      TStemCase{"1234567890123456789012 x", false, 0, "1234567890123456789012 x"}));

// A number wider than the width is not cut, an empty title leaves no trailing blank, the title is
// escaped, and "CON" passes unchanged.
TEST(TEntryStem, NumbersArePaddedToTheGivenWidth) {
    EXPECT_EQ(MakeEntryFileStem(3, 2, "Title"), "03 Title");
    EXPECT_EQ(MakeEntryFileStem(12, 3, "a/b"), "012 a%2Fb");
    EXPECT_EQ(MakeEntryFileStem(1, 2, ""), "01");
    EXPECT_EQ(MakeEntryFileStem(123, 2, "CON"), "123 CON");
}
} // namespace
