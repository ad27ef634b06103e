/*
 * Tests the Markdown line scanner. Scan drives it over one line token by token, checking that
 * tokens follow each other from position zero without gaps, that GetToken and GetTokenEx agree,
 * and that the line ends with a tkNull kind. A table of edge cases gives each line's expected
 * token texts and kinds. Further tests scan the sample source line by line, and check end-of-line
 * behaviour, token views, the attribute for each kind, the attribute list's order and styles, the
 * default attribute per index, and fixed values such as the identifier characters and the file
 * filter.
 */
#include "editor/usynhighlightermarkdown.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Kind = TMarkdownTokenKind;
using Tokens = std::vector<std::pair<std::string, Kind>>;

// Name becomes the parameterised test's name through the lambda at the end of the instantiation,
// so it must be a valid test name.
struct LineCase {
    const char* Name;
    std::string Line;
    Tokens Expected;
};

// SetLine puts the scanner on the first token, and the loop records tokens and calls Next until
// GetEol. expectedPos sums the token sizes, so a gap or overlap between tokens fails the position
// check.
Tokens Scan(TSynMarkdownSyn& scanner, std::string_view line) {
    Tokens tokens;
    scanner.SetLine(line, 0);
    int expectedPos = 0;
    for (; !scanner.GetEol(); scanner.Next()) {
        EXPECT_EQ(scanner.GetTokenPos(), expectedPos);
        EXPECT_EQ(scanner.GetToken(), scanner.GetTokenEx());
        tokens.emplace_back(scanner.GetToken(), static_cast<Kind>(scanner.GetTokenKind()));
        expectedPos += static_cast<int>(scanner.GetTokenEx().size());
    }
    // The kind at end of line must be tkNull, which is why no expected list holds a tkNull token.
    EXPECT_EQ(scanner.GetTokenKind(), static_cast<int>(Kind::tkNull));
    return tokens;
}

// Splits on CR LF only, so a lone CR or LF stays inside a line. For example, "a\r\nb" gives {"a",
// "b"}. An empty text gives one empty line, and a trailing CR LF would give an empty last line.
std::vector<std::string> SplitCrLf(std::string_view text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find("\r\n", start);
        // When no CR LF is found, npos makes substr take the rest of the text.
        lines.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return lines;
        start = end + 2;
    }
}

class ScannerLines : public testing::TestWithParam<LineCase> {};

TEST_P(ScannerLines, GivesExpectedTokens) {
    TSynMarkdownSyn scanner;
    EXPECT_EQ(Scan(scanner, GetParam().Line), GetParam().Expected);
}

const std::string Fence = "```";

// The cases show the scanner's rules. A header or blockquote marker at column zero takes the whole
// line, markers included. A list marker needs a following blank. Emphasis closes at the next
// marker of the same kind, so "*a **b** c*" splits into three italic tokens. An unclosed marker
// runs to the line's end. Inside code no other marker counts, and a NUL byte ends the line.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ScannerLines,
    testing::Values(
        LineCase{"Empty", "", {}}, LineCase{"HeaderWithoutBlank", "#Title", {{"#Title", Kind::tkHeader}}},
        LineCase{"HeaderKeepsMarkers", "## a **b** `c` _d_", {{"## a **b** `c` _d_", Kind::tkHeader}}},
        LineCase{"IndentedHash", "  # no", {{"  ", Kind::tkSpace}, {"# no", Kind::tkText}}},
        LineCase{"Blockquote", "> quote *x*", {{"> quote *x*", Kind::tkBlockquote}}},
        LineCase{"FenceWithLanguage", Fence + "cpp", {{Fence + "cpp", Kind::tkCodeFence}}},
        LineCase{"BulletStar", "* item", {{"* ", Kind::tkListMarker}, {"item", Kind::tkText}}},
        LineCase{"BulletPlus", "+ a *b*", {{"+ ", Kind::tkListMarker}, {"a ", Kind::tkText}, {"*b*", Kind::tkItalic}}},
        LineCase{"DashWithoutBlank", "-item", {{"-item", Kind::tkText}}},
        LineCase{"StarWithoutBlankIsEmphasis", "*item", {{"*item", Kind::tkItalic}}},
        LineCase{"IndentedBullet", " - x", {{" ", Kind::tkSpace}, {"- x", Kind::tkText}}},
        LineCase{"Numbered", "12. step", {{"12. ", Kind::tkListMarker}, {"step", Kind::tkText}}},
        LineCase{"NumberWithoutBlank", "3.5 kg", {{"3.5 kg", Kind::tkText}}},
        LineCase{"NumberOtherChar", "3) x", {{"3) x", Kind::tkText}}},
        LineCase{"StarAndBlank", "* ", {{"* ", Kind::tkListMarker}}},
        LineCase{"SingleStar", "*", {{"*", Kind::tkItalic}}}, LineCase{"DoubleStar", "**", {{"**", Kind::tkBold}}},
        LineCase{"WordBoldWord",
                 "word **bold** end",
                 {{"word ", Kind::tkText}, {"**bold**", Kind::tkBold}, {" ", Kind::tkSpace}, {"end", Kind::tkText}}},
        LineCase{"BoldInsideItalicSplits",
                 "*a **b** c*",
                 {{"*a *", Kind::tkItalic}, {"*b*", Kind::tkItalic}, {"* c*", Kind::tkItalic}}},
        LineCase{"UnderscoreIdentifier",
                 "my_var_name",
                 {{"my", Kind::tkText}, {"_var_", Kind::tkItalic}, {"name", Kind::tkText}}},
        LineCase{"SingleStarDoesNotCloseBold",
                 "**a*b** c",
                 {{"**a*b**", Kind::tkBold}, {" ", Kind::tkSpace}, {"c", Kind::tkText}}},
        LineCase{"UnderscoreDoesNotCloseStar",
                 "*a_b* c",
                 {{"*a_b*", Kind::tkItalic}, {" ", Kind::tkSpace}, {"c", Kind::tkText}}},
        LineCase{"UnclosedBold", "x **open", {{"x ", Kind::tkText}, {"**open", Kind::tkBold}}},
        LineCase{"UnclosedCode", "x `open", {{"x ", Kind::tkText}, {"`open", Kind::tkCode}}},
        LineCase{"BacktickInsideEmphasis",
                 "_a `b_ c",
                 {{"_a `b_", Kind::tkItalic}, {" ", Kind::tkSpace}, {"c", Kind::tkText}}},
        LineCase{"MarkersInsideCode", "`*a_`b", {{"`*a_`", Kind::tkCode}, {"b", Kind::tkText}}},
        LineCase{"MarkerInsideWord", "foo*bar", {{"foo", Kind::tkText}, {"*bar", Kind::tkItalic}}},
        LineCase{"EmptyInlineCode", "a``b", {{"a", Kind::tkText}, {"``", Kind::tkCode}, {"b", Kind::tkText}}},
        LineCase{"ThreeBackticksInline",
                 "a```b`c",
                 {{"a", Kind::tkText}, {"``", Kind::tkCode}, {"`b`", Kind::tkCode}, {"c", Kind::tkText}}},
        LineCase{"TabsAndBlanks", "\t \tx", {{"\t \t", Kind::tkSpace}, {"x", Kind::tkText}}},
        LineCase{"TextKeepsInnerBlanks", "a b  c ", {{"a b  c ", Kind::tkText}}},
        LineCase{"NulEndsLine", std::string("ab\0*c*", 6), {{"ab", Kind::tkText}}},
        LineCase{
            "Utf8IsText", "gr\xC3\xBC\xC3\x9F *x*", {{"gr\xC3\xBC\xC3\x9F ", Kind::tkText}, {"*x*", Kind::tkItalic}}}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.Name); });

// Blank lines of the sample give empty token lists. The size check comes first so that the
// per-line loop cannot index past expected.
TEST(MarkdownScanner, WorkedExampleOfTheSampleSource) {
    const std::vector<Tokens> expected = {
        {{"# Header", Kind::tkHeader}},
        {},
        {{"Some ", Kind::tkText},
         {"**bold**", Kind::tkBold},
         {" ", Kind::tkSpace},
         {"and ", Kind::tkText},
         {"*italic*", Kind::tkItalic},
         {" ", Kind::tkSpace},
         {"text with ", Kind::tkText},
         {"`inline code`", Kind::tkCode},
         {".", Kind::tkText}},
        {},
        {{"> A blockquote", Kind::tkBlockquote}},
        {},
        {{"- ", Kind::tkListMarker}, {"List item one", Kind::tkText}},
        {{"- ", Kind::tkListMarker}, {"List item two", Kind::tkText}},
        {},
        {{Fence, Kind::tkCodeFence}},
        {{"code fence", Kind::tkText}},
        {{Fence, Kind::tkCodeFence}},
    };
    TSynMarkdownSyn scanner;
    const std::vector<std::string> lines = SplitCrLf(TSynMarkdownSyn::GetSampleSource());
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(Scan(scanner, lines[i]), expected[i]) << "line " << i + 1;
}

TEST(MarkdownScanner, SampleSourceIsTwelveCrLfLinesOf141Characters) {
    const std::string_view sample = TSynMarkdownSyn::GetSampleSource();
    EXPECT_EQ(sample.size(), 141u);
    // Twelve pieces means eleven CR LF separators.
    EXPECT_EQ(SplitCrLf(sample).size(), 12u);
    EXPECT_NE(sample.substr(sample.size() - 3), "\r\n");
}

// SetLine's line number is given back unchanged. After Next passes the only token "ab", each
// further Next stays at position 2 with an empty token and the text attribute, so calling Next at
// end of line does not move the scanner.
TEST(MarkdownScanner, EndOfLineRepeatsWithoutMoving) {
    TSynMarkdownSyn scanner;
    scanner.SetLine("ab", 4);
    EXPECT_EQ(scanner.GetLineNumber(), 4);
    scanner.Next();
    for (int i = 0; i < 3; ++i, scanner.Next()) {
        EXPECT_TRUE(scanner.GetEol());
        EXPECT_EQ(scanner.GetTokenPos(), 2);
        EXPECT_TRUE(scanner.GetTokenEx().empty());
        // Compared by address: the scanner hands out its own attribute objects.
        EXPECT_EQ(&scanner.GetTokenAttribute(), &scanner.TextAttri());
    }
}

TEST(MarkdownScanner, TokenViewPointsIntoTheLine) {
    TSynMarkdownSyn scanner;
    const std::string line = "a **b**";
    scanner.SetLine(line, 0);
    scanner.Next();
    // GetTokenEx views the line that was passed in, so the bold token starts at the line's offset
    // 2, and the line must outlive the view.
    EXPECT_EQ(scanner.GetTokenEx().data(), line.data() + 2);
    EXPECT_EQ(scanner.GetTokenEx().size(), 5u);
}

TEST(MarkdownScanner, TokenAttributeFollowsKind) {
    TSynMarkdownSyn scanner;
    // Only the first token of each line is checked, right after SetLine and without calling Next.
    const std::vector<std::pair<std::string, const TSynHighlighterAttributes*>> cases = {
        {"# h", &scanner.HeaderAttri()},    {"**b", &scanner.BoldAttri()},      {"*i", &scanner.ItalicAttri()},
        {"`c", &scanner.CodeAttri()},       {Fence, &scanner.CodeFenceAttri()}, {"> q", &scanner.BlockquoteAttri()},
        {"- ", &scanner.ListMarkerAttri()}, {"t", &scanner.TextAttri()},        {" ", &scanner.SpaceAttri()},
    };
    for (const auto& [line, attribute] : cases) {
        scanner.SetLine(line, 0);
        EXPECT_EQ(&scanner.GetTokenAttribute(), attribute) << line;
    }
}

TEST(MarkdownScanner, AttributesInRegistrationOrder) {
    struct Expected {
        const char* Name;
        std::optional<TSynColor> Fore;
        std::optional<TSynColor> Back;
        bool Bold;
        bool Italic;
    };
    const std::vector<Expected> expected = {
        {"Header", TSynColor{0, 0, 128}, std::nullopt, true, false},
        {"Bold", std::nullopt, std::nullopt, true, false},
        {"Italic", std::nullopt, std::nullopt, false, true},
        {"Code", TSynColor{128, 0, 0}, TSynColor{232, 232, 232}, false, false},
        {"CodeFence", TSynColor{128, 128, 128}, TSynColor{232, 232, 232}, false, false},
        {"Blockquote", TSynColor{0, 128, 0}, std::nullopt, false, true},
        {"ListMarker", TSynColor{0, 0, 128}, std::nullopt, true, false},
        {"Text", std::nullopt, std::nullopt, false, false},
        {"Space", std::nullopt, std::nullopt, false, false},
    };
    TSynMarkdownSyn scanner;
    // Attributes are compared index by index, so their order is part of what is checked; a color
    // that is not set is nullopt.
    ASSERT_EQ(scanner.Attributes().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const TSynHighlighterAttributes& a = scanner.Attributes()[i];
        EXPECT_EQ(a.Name, expected[i].Name);
        EXPECT_EQ(a.Foreground, expected[i].Fore) << a.Name;
        EXPECT_EQ(a.Background, expected[i].Back) << a.Name;
        EXPECT_EQ(a.Bold, expected[i].Bold) << a.Name;
        EXPECT_EQ(a.Italic, expected[i].Italic) << a.Name;
    }
}

TEST(MarkdownScanner, DefaultAttributeByCategory) {
    TSynMarkdownSyn scanner;
    // Only indices 0, 2, 3 and 4 have a default attribute; the other indices tried, negative and
    // large among them, give nullptr.
    EXPECT_EQ(scanner.GetDefaultAttribute(0), &scanner.BlockquoteAttri());
    EXPECT_EQ(scanner.GetDefaultAttribute(2), &scanner.HeaderAttri());
    EXPECT_EQ(scanner.GetDefaultAttribute(3), &scanner.CodeAttri());
    EXPECT_EQ(scanner.GetDefaultAttribute(4), &scanner.SpaceAttri());
    for (int index : {-1, 1, 5, 6, 100})
        EXPECT_EQ(scanner.GetDefaultAttribute(index), nullptr) << index;
}

TEST(MarkdownScanner, FixedValues) {
    const auto& chars = TSynMarkdownSyn::GetIdentChars();
    // 223 of the 256 byte values count as identifier characters. Blank, tab and NUL are among
    // those that do not, while '*' and 255 do.
    EXPECT_EQ(chars.count(), 223u);
    EXPECT_FALSE(chars.test(' '));
    EXPECT_FALSE(chars.test('\t'));
    EXPECT_FALSE(chars.test(0));
    EXPECT_TRUE(chars.test('*'));
    EXPECT_TRUE(chars.test(255));
    EXPECT_EQ(TSynMarkdownSyn::GetLanguageName(), "Markdown");
    // The filter has a description, then a bar, then the patterns separated by semicolons.
    EXPECT_EQ(TSynMarkdownSyn::GetDefaultFilter(), "Markdown files (*.md,*.markdown)|*.md;*.markdown");
}

} // namespace
