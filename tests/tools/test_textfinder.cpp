/*
 * Tests the text finder: how a query and its options turn text into matches, each given as a start
 * and a length. A table of parameterised cases covers case folding, whole words, plain text
 * against patterns and the inputs that give no match. Further tests walk forwards and backwards
 * through a match list with wrap-around, and check how ReplaceAll treats a pattern, plain text and
 * a broken pattern.
 */
#include "tools/utextfinder.h"

#include <gtest/gtest.h>

namespace {

struct TFindCase {
    const char* Name;
    QString Query;
    // The three flags in the order the cases use them: match case, whole word, regular expression.
    TFindOptions Options;
    QString Text;
    // Each match is its start and its length.
    QList<TTextMatch> Matches;
};

class FindCases : public testing::TestWithParam<TFindCase> {};

TEST_P(FindCases, Matches) {
    TTextFinder finder;
    finder.SetQuery(GetParam().Query, GetParam().Options);
    EXPECT_EQ(finder.FindAll(GetParam().Text), GetParam().Matches);
}

INSTANTIATE_TEST_SUITE_P(
    TextFinder, FindCases,
    testing::Values(TFindCase{"IgnoresCaseByDefault", "ab", {}, "Ab aB ab", {{0, 2}, {3, 2}, {6, 2}}},
                    TFindCase{"MatchCase", "ab", {true, false, false}, "Ab aB ab", {{6, 2}}},
                    TFindCase{"WholeWord", "cat", {false, true, false}, "cat concat cats cat.", {{0, 3}, {16, 3}}},
                    TFindCase{"PlainTextIsNoPattern", "a.c", {}, "abc a.c", {{4, 3}}},
                    TFindCase{"RegularExpression", "t[aeiou]n", {false, false, true}, "tan ten tyn", {{0, 3}, {4, 3}}},
                    TFindCase{"EmptyMatchesLeftOut", "x*", {false, false, true}, "axxb", {{1, 2}}},
                    TFindCase{
                        "UmlautsIgnoreCase", QString::fromUtf8("ÄRGER"), {}, QString::fromUtf8("der ärger"), {{4, 5}}},
                    TFindCase{"NothingForAnEmptyQuery", "", {}, "text", {}},
                    TFindCase{"NothingForABrokenPattern", "(", {false, false, true}, "((", {}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(TextFinder, NextAndPreviousWrapAround) {
    TTextFinder finder;
    finder.SetQuery("a", {});
    const QList<TTextMatch> matches = finder.FindAll("a-a-a");
    // Matches start at 0, 2 and 4; Next takes the first starting at or after the position and
    // wraps to the first.
    EXPECT_EQ(finder.Next(matches, 0)->Start, 0);
    EXPECT_EQ(finder.Next(matches, 1)->Start, 2);
    EXPECT_EQ(finder.Next(matches, 5)->Start, 0);
    // Previous takes the last match starting strictly before the position, wrapping to the last.
    EXPECT_EQ(finder.Previous(matches, 4)->Start, 2);
    EXPECT_EQ(finder.Previous(matches, 0)->Start, 4);
    EXPECT_EQ(finder.Next({}, 0), nullptr);
}

TEST(TextFinder, ReplaceAllCountsAndUsesGroupsOnlyForPatterns) {
    TTextFinder finder;
    int count = 0;
    finder.SetQuery("(\\w+)@(\\w+)", {false, false, true});
    // For a pattern, \1 and \2 insert groups and \n a newline.
    EXPECT_EQ(finder.ReplaceAll("a@b, c@d", "\\2 at \\1\\n", count), "b at a\n, d at c\n");
    EXPECT_EQ(count, 2);
    finder.SetQuery("a.b", {});
    // For plain text the replacement is literal, and count is overwritten by each call.
    EXPECT_EQ(finder.ReplaceAll("a.b axb a.b", "\\1$0", count), "\\1$0 axb \\1$0");
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(finder.SetQuery("[", {false, false, true}));
    // A query that failed to set leaves the text unchanged and the count at 0.
    EXPECT_EQ(finder.ReplaceAll("[[", "x", count), "[[");
    EXPECT_EQ(count, 0);
}

} // namespace
