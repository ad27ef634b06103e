// Which words of a Markdown line the spelling check looks at, and where code blocks and front matter are.
#include "spell/uspellblocks.h"
#include "spell/uspellwords.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Runs FindProseWords and turns each span, a byte start and length within the line, back into its
// text, so cases can be written as plain word lists.
std::vector<std::string> Words(std::string_view line) {
    std::vector<TWordSpan> spans;
    FindProseWords(line, spans);
    std::vector<std::string> words;
    for (const TWordSpan& span : spans)
        words.emplace_back(line.substr(span.Start, span.Length));
    return words;
}

// One row of the word table: Name becomes the test name through the generator below, and Expected
// lists the words in order, duplicates included.
struct TLineCase {
    const char* Name;
    const char* Line;
    std::vector<std::string> Expected;
};

class ProseWords : public ::testing::TestWithParam<TLineCase> {};

TEST_P(ProseWords, AreTheOnesChecked) {
    EXPECT_EQ(Words(GetParam().Line), GetParam().Expected) << GetParam().Line;
}

using V = std::vector<std::string>;

// Each case shows one rule of the splitter. Markup characters, code spans, URLs, mail addresses,
// link targets, attachment references, tags and entities give no words. Neither does a word
// holding a digit, a capital after its first letter, an underscore or an inner dot. Apostrophes
// inside a word stay, while outer quotes and hyphens split. Letters beyond ASCII count as word
// letters, and a fence line gives nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Markdown, ProseWords,
    ::testing::Values(
        TLineCase{"Plain", "The quick brown fox.", V{"The", "quick", "brown", "fox"}},
        TLineCase{"Heading", "## A heding here", V{"A", "heding", "here"}},
        TLineCase{"Emphasis", "some **bold** and _italic_ text", V{"some", "bold", "and", "italic", "text"}},
        TLineCase{"ListAndQuote", "- item one", V{"item", "one"}},
        TLineCase{"Blockquote", "> quoted wrods", V{"quoted", "wrods"}},
        TLineCase{"InlineCode", "call `fooBar baz` now", V{"call", "now"}},
        TLineCase{"FenceLineItself", "```cpp and more", V{}},
        TLineCase{"Url", "see https://exampel.org/pathh?q=1 there", V{"see", "there"}},
        TLineCase{"Www", "at www.exampel.com today", V{"at", "today"}},
        TLineCase{"Mail", "mail joe@exampel.org or mailto:ann@x.y", V{"mail", "or"}},
        TLineCase{"LinkTarget", "a [nice link](https://x.org/some_paht \"titel\") here",
                  V{"a", "nice", "link", "here"}},
        TLineCase{"Picture", "![alt txet](pictre.png)", V{"alt", "txet"}},
        TLineCase{"ReferenceDefinition", "[id]: https://x.org/pahtt \"Titel\"", V{"id"}},
        TLineCase{"Attachment", "see attachment:repport.pdf and [scan](attachment:scann.png)", V{"see", "and", "scan"}},
        TLineCase{"HtmlTags", "<span class=\"clss\">inner</span> <br/> after", V{"inner", "after"}},
        TLineCase{"Autolink", "<https://exampel.org> end", V{"end"}},
        TLineCase{"Entity", "fish &amp; chips &nbsp;", V{"fish", "chips"}},
        TLineCase{"Digits", "mp3 and 2nd and x86 ok", V{"and", "and", "ok"}},
        TLineCase{"InnerCapitals", "iPhone NASA McDonald Hello", V{"Hello"}},
        TLineCase{"Apostrophes", "don't it’s 'quoted' dogs'", V{"don't", "it’s", "quoted", "dogs"}},
        TLineCase{"Hyphen", "well-known e-mail", V{"well", "known", "e", "mail"}},
        TLineCase{"JoinedNames", "snake_case file.txt e.g. end.", V{"end"}},
        TLineCase{"Umlauts", "Grüße aus der Straße", V{"Grüße", "aus", "der", "Straße"}},
        TLineCase{"Punctuation", "„Anführung“ — «guillemets»…", V{"Anführung", "guillemets"}},
        TLineCase{"Empty", "", V{}}, TLineCase{"OnlyMarkup", "***", V{}},
        TLineCase{"BrokenUtf8", "ab\xC3 cd", V{"ab", "cd"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Spans count bytes, not characters. The two two-byte letters make the first word 7 bytes long,
// and the comma and space put the second word at byte 9.
TEST(ProseWords, GiveByteOffsetsInTheLine) {
    std::vector<TWordSpan> spans;
    FindProseWords("Grüße, Welt", spans);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0], (TWordSpan{0, 7}));
    EXPECT_EQ(spans[1], (TWordSpan{9, 4}));
}

// ---- blocks ----

struct TBlockCase {
    const char* Name;
    std::vector<std::string> Lines;
    // Expected holds the block of each line at the same index as Lines.
    std::vector<TLineBlock> Expected;
};

class Blocks : public ::testing::TestWithParam<TBlockCase> {};

// One-letter names keep each expected row short enough to sit beside its input. F marks the fence
// lines themselves, and C marks the lines they enclose.
constexpr TLineBlock P = TLineBlock::Prose;
constexpr TLineBlock F = TLineBlock::Fence;
constexpr TLineBlock C = TLineBlock::Code;
constexpr TLineBlock M = TLineBlock::FrontMatter;

TEST_P(Blocks, FollowTheLinesAbove) {
    const std::vector<std::string>& lines = GetParam().Lines;
    // The index pulls lines through this callback by number. A number past the end gets an empty
    // view instead of a read outside the vector.
    TBlockIndex index([&](int line) {
        return line < static_cast<int>(lines.size()) ? std::string_view(lines[static_cast<std::size_t>(line)])
                                                     : std::string_view();
    });
    std::vector<TLineBlock> blocks;
    for (int line = 0; line < static_cast<int>(lines.size()); ++line)
        blocks.push_back(index.BlockOf(line));
    EXPECT_EQ(blocks, GetParam().Expected);
}

// A fence opens only at the start of a line. It closes only with the same character, at least as
// many of it and nothing but spaces after, and an unclosed fence runs to the end. Four spaces or a
// tab make code at the top, after a blank line, a fence or front matter, but never inside a
// paragraph or list item. Front matter needs "---" on the first line and a closing "---" or "...";
// without a close the lines are prose.
INSTANTIATE_TEST_SUITE_P(
    Markdown, Blocks,
    ::testing::Values(
        TBlockCase{"Fence", {"text", "```", "code", "```", "text"}, {P, F, C, F, P}},
        TBlockCase{"UnclosedFence", {"```python", "code", "more"}, {F, C, C}},
        TBlockCase{"IndentedBackticksAreNoFence", {" ```", "text"}, {P, P}},
        TBlockCase{"TildeFence", {"text", "~~~", "code", "~~~", "text"}, {P, F, C, F, P}},
        TBlockCase{"TheOtherCharacterDoesNotClose", {"~~~", "```", "code", "~~~", "text"}, {F, C, C, F, P}},
        TBlockCase{"AShorterFenceDoesNotClose", {"````", "```", "code", "`````", "text"}, {F, C, C, F, P}},
        TBlockCase{"AFenceWithTextDoesNotClose", {"```", "```js", "code", "```  ", "text"}, {F, C, C, F, P}},
        TBlockCase{"IndentedCode", {"text", "", "    code", "\tcode", "", "    code", "text"}, {P, P, C, C, C, C, P}},
        TBlockCase{"IndentedCodeAtTheTop", {"    code", "text"}, {C, P}},
        TBlockCase{"IndentedCodeAfterAFence", {"```", "x", "```", "    code"}, {F, C, F, C}},
        TBlockCase{"IndentedCodeAfterFrontMatter", {"---", "a: b", "---", "    code"}, {M, M, M, C}},
        TBlockCase{"AnIndentedLineGoesOnWithItsParagraph", {"text", "    more text"}, {P, P}},
        TBlockCase{"ThreeBlanksAreNoCode", {"", "   text"}, {P, P}},
        TBlockCase{
            "AnIndentedLineInAListIsItsText", {"- item", "", "    more", "1. item", "", "\tmore"}, {P, P, P, P, P, P}},
        TBlockCase{"AParagraphAfterAListEndsIt", {"* item", "", "text", "", "    code"}, {P, P, P, P, C}},
        TBlockCase{"FrontMatter", {"---", "title: Notz", "...", "text"}, {M, M, M, P}},
        TBlockCase{"FrontMatterThenFence", {"---", "a: b", "---", "```", "x", "```"}, {M, M, M, F, C, F}},
        TBlockCase{"UnclosedFrontMatterIsNone", {"---", "text"}, {P, P}},
        TBlockCase{"RuleLaterIsNoFrontMatter", {"text", "---", "text"}, {P, P, P}}),
    [](const auto& info) { return std::string(info.param.Name); });

// An edit of lines [Line, OldLast] into Replacement: whether the lines below may have moved into another block.
struct TEditCase {
    const char* Name;
    std::vector<std::string> Before;
    // Line and OldLast are the first and last replaced lines of Before, both inclusive. Moves is
    // the answer expected from Edited.
    int Line;
    int OldLast;
    std::vector<std::string> Replacement;
    bool Moves;
};

class BlockEdits : public ::testing::TestWithParam<TEditCase> {};

TEST_P(BlockEdits, SayWhetherTheLinesBelowMoved) {
    const TEditCase& edit = GetParam();
    // The callbacks capture this copy by reference, so after the edit below both indexes read the
    // new text.
    std::vector<std::string> lines = edit.Before;
    TBlockIndex index([&](int line) {
        return line < static_cast<int>(lines.size()) ? std::string_view(lines[static_cast<std::size_t>(line)])
                                                     : std::string_view();
    });
    (void)index.BlockOf(static_cast<int>(lines.size()) - 1);
    lines.erase(lines.begin() + edit.Line, lines.begin() + edit.OldLast + 1);
    lines.insert(lines.begin() + edit.Line, edit.Replacement.begin(), edit.Replacement.end());
    const int newLast = edit.Line + static_cast<int>(edit.Replacement.size()) - 1;
    EXPECT_EQ(index.Edited(edit.Line, edit.OldLast, newLast), edit.Moves);
    // Whatever it says, what it knows afterwards is right.
    TBlockIndex fresh([&](int line) {
        return line < static_cast<int>(lines.size()) ? std::string_view(lines[static_cast<std::size_t>(line)])
                                                     : std::string_view();
    });
    for (int line = 0; line < static_cast<int>(lines.size()); ++line)
        EXPECT_EQ(index.BlockOf(line), fresh.BlockOf(line)) << "line " << line;
}

// Typing within one line of prose or code moves nothing below. Typing a fence, filling or adding
// the blank line above an indented line, or making a line a list item changes what the indented
// line counts as. Joining "a" and "b" keeps "    c" in the same paragraph.
INSTANTIATE_TEST_SUITE_P(
    Markdown, BlockEdits,
    ::testing::Values(TEditCase{"AWordTyped", {"text", "wrng", "text"}, 1, 1, {"wrong"}, false},
                      TEditCase{"ALineBroken", {"text", "two words", "text"}, 1, 1, {"two", "words"}, false},
                      TEditCase{"AFenceTyped", {"text", "wrng", "text"}, 0, 0, {"```", "text"}, true},
                      TEditCase{"ATildeFenceTyped", {"text", "wrng", "text"}, 1, 1, {"~~~wrng"}, true},
                      TEditCase{"TheBlankLineFilled", {"text", "", "    code"}, 1, 1, {"x"}, true},
                      TEditCase{"ABlankLineTyped", {"text", "    more"}, 0, 0, {"text", ""}, true},
                      TEditCase{"TwoLinesJoined", {"a", "b", "    c"}, 0, 1, {"ab"}, false},
                      TEditCase{"InsideCode", {"```", "x", "y", "```", "z"}, 1, 1, {"xx"}, false},
                      TEditCase{"AListMarkerTyped", {"", "text", "", "    code"}, 1, 1, {"- text"}, true}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Blocks, ReadOnlyAsFarAsAsked) {
    std::vector<std::string> lines(10000, "text");
    lines[5000] = "```";
    int reads = 0;
    TBlockIndex index([&](int line) {
        ++reads;
        return line < static_cast<int>(lines.size()) ? std::string_view(lines[static_cast<std::size_t>(line)])
                                                     : std::string_view();
    });
    EXPECT_EQ(index.BlockOf(10), P);
    EXPECT_LE(index.KnownLines(), 11);
    EXPECT_EQ(index.BlockOf(6000), C);
    const int readsBefore = reads;
    EXPECT_EQ(index.BlockOf(5999), C);
    EXPECT_EQ(reads, readsBefore) << "lines known are not read again";
    // The fence goes; what is known from there on is forgotten.
    lines[5000] = "text";
    index.Invalidate(5000);
    EXPECT_EQ(index.BlockOf(6000), P);
}

} // namespace

namespace {
// Splitting stays linear: a whole 2 MiB line, as an unwrapped large entry may have, in well under a slice.
TEST(ProseWords, SplitALongLineQuickly) {
    // Each piece holds two checked words, "word" and "bold"; the code span and the URL give none.
    const std::string piece = "word `code` https://x.org/ab **bold** ";
    std::string line;
    // Whole pieces are appended, so the length is an exact multiple of the piece length.
    while (line.size() < 2u * 1024 * 1024)
        line += piece;
    std::vector<TWordSpan> spans;
    const auto start = std::chrono::steady_clock::now();
    FindProseWords(line, spans);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    std::printf("2 MiB line split in %lld ms\n", static_cast<long long>(ms));
    // Two words per piece: the number of pieces is line.size() / piece.size().
    EXPECT_EQ(spans.size(), 2u * line.size() / piece.size());
    // A single linear pass fits one second for 2 MiB; rescanning the line per word would not.
    EXPECT_LT(ms, 1000);
}
} // namespace
