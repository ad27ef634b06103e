/*
 * Checks the functions that show a text with overlong lines. ForEachCutPart hands out the text's
 * own parts and inserted breaks in order, so the parts alone join back to the text and no shown
 * line is longer than CutLineBytes. Helpers rebuild the shown and restored texts, count lines the
 * way Scintilla does, and make repeatable samples with long runs, multi-byte letters, stray bytes
 * and every line end. Further tests cover splitting a text into pieces near CutPieceBytes without
 * breaking a sequence, and moving a text offset to its shown offset.
 */
#include "editor/ucutdisplay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct TDisplay {
    std::string Shown;    // what the editor holds
    // Equals the input exactly when the breaks are the only bytes the display adds.
    std::string Restored; // the shown text without the breaks put in
    std::size_t Breaks = 0;
};

// Every part goes into Shown, but only non-break parts go into Restored, and each break part adds
// one to Breaks.
TDisplay Display(std::string_view piece) {
    TDisplay display;
    ForEachCutPart(piece, [&](std::string_view part, bool isBreak) {
        display.Shown += part;
        if (isBreak)
            ++display.Breaks;
        else
            display.Restored += part;
    });
    return display;
}

// Lines as Scintilla counts them: ended by CR LF, CR or LF.
std::vector<std::string> Lines(const std::string& text) {
    // Starts with one empty line, so an empty text has one line and a text ending in a line end
    // has an empty last line.
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            // A CR followed by LF is one line end: the LF is skipped so that it does not open an
            // empty line.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.emplace_back();
        } else {
            lines.back() += text[i];
        }
    }
    return lines;
}

// Long lines of words, multi-byte letters, stray bytes and every kind of line end.
std::string Sample(std::size_t bytes, std::uint32_t seed) {
    static const std::string Pieces[] = {"Grüße ", "\xF0\x9F\x98\x80", "abc",  "\r\n", "\r",
                                         "\n",     "{\"k\":[1,2]}",    "\xFF", "\x80", std::string(3000, 'x')};
    std::string text;
    std::uint32_t state = seed;
    while (text.size() < bytes) {
        // Fixed-seed generator step: a given seed always yields the same text, so a failure
        // reported with its seed can be rerun.
        state = state * 1103515245u + 12345u;
        // Picks below 30 add a run of one letter, 1 + pick * 97 bytes long: for example, pick 29
        // gives 2814 bytes of 'd'. Picks 30 to 39 add one of the fixed pieces, the last of which
        // is a 3000-byte run.
        const unsigned pick = (state >> 16) % 40;
        if (pick < 30)
            text += std::string(1 + pick * 97, static_cast<char>('a' + pick % 26));
        else
            text += Pieces[pick - 30];
    }
    return text;
}

// True when at lies between a lead byte (0xC0 or above) and a continuation byte (top bits 10),
// where a break would split a UTF-8 sequence.
bool SplitsUtf8(std::string_view text, std::size_t at) {
    return at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80 &&
           static_cast<unsigned char>(text[at - 1]) >= 0xC0;
}

TEST(CutDisplay, LongLinesAreFoundWhateverEndsTheLines) {
    EXPECT_FALSE(HasLineLongerThan("", 3));
    EXPECT_FALSE(HasLineLongerThan("abc\r\ndef\rghi\njkl", 3));
    EXPECT_TRUE(HasLineLongerThan("abc\r\ndefg", 3));
    EXPECT_TRUE(HasLineLongerThan("abcd\n", 3));
    EXPECT_TRUE(HasLineLongerThan("ab\rcdef\rg", 3));
    // LF then CR is two line ends with an empty line between, so no line here is longer than three
    // bytes.
    EXPECT_FALSE(HasLineLongerThan("abc\rdef\n\rghi", 3));
}

TEST(CutDisplay, TheShownTextWithoutItsBreaksIsTheTextItself) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        const std::string text = Sample(50000 + seed * 1000, seed);
        const TDisplay display = Display(text);
        EXPECT_EQ(display.Restored, text) << seed;
        // Shown grows by exactly one byte per break, so each break is a single inserted byte.
        EXPECT_EQ(display.Shown.size(), text.size() + display.Breaks);
        EXPECT_GT(display.Breaks, 0u);
        // Lines are counted in the shown text, so both breaks and the text's own line ends close a
        // line.
        for (const std::string& line : Lines(display.Shown))
            EXPECT_LE(line.size(), CutLineBytes) << seed;
    }
}

TEST(CutDisplay, BreaksNeverSplitAUtf8SequenceOrALineEnd) {
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "Grüße\xF0\x9F\x98\x80";
    const TDisplay display = Display(text);
    ASSERT_EQ(display.Restored, text);
    std::size_t original = 0;
    ForEachCutPart(text, [&](std::string_view part, bool isBreak) {
        // original is the text offset: only non-break parts advance it, so at a break it holds
        // where that break falls in the text.
        if (isBreak)
            EXPECT_FALSE(SplitsUtf8(text, original)) << original;
        else
            original += part.size();
    });
    // A short line is shown as it is, its line end included.
    EXPECT_EQ(Display("ab\r\ncd\re\n").Shown, "ab\r\ncd\re\n");
    EXPECT_EQ(Display("ab\r\ncd\re\n").Breaks, 0u);
}

// Words and JSON values stay whole where a blank or comma lies near the longest display line; a run without one
// is broken at that length.
TEST(CutDisplay, BreaksGoAfterABlankOrACommaWhenOneIsNear) {
    // LineBytes matters only for the run without blank or comma, whose lines must each be exactly
    // CutLineBytes long.
    struct TCase {
        const char* Unit;
        char Ends;
        std::size_t LineBytes;
    } const cases[] = {
        {"lantern garden river ", ' ', 0},
        {"{\"id\":1,\"tag\":\"x\"}", ',', 0},
        {"QWxhZGRpbjpvcGVuIHNlc2FtZQ", '\0', CutLineBytes},
    };
    for (const TCase& c : cases) {
        std::string text;
        while (text.size() < 20 * CutLineBytes)
            text += std::string(c.Unit) + (c.Ends == ',' ? "," : "");
        const TDisplay display = Display(text);
        ASSERT_EQ(display.Restored, text) << c.Unit;
        const std::vector<std::string> lines = Lines(display.Shown);
        ASSERT_GT(lines.size(), 10u) << c.Unit;
        // The last line is skipped: it holds whatever remains, and it need not end at a blank or
        // comma or reach full length.
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            if (c.Ends != '\0')
                EXPECT_EQ(lines[i].back(), c.Ends) << c.Unit << " line " << i;
            else
                EXPECT_EQ(lines[i].size(), c.LineBytes) << c.Unit << " line " << i;
        }
    }
}

TEST(CutDisplay, PiecesJoinToTheTextAndNeverSplitASequenceOrCrLf) {
    // A boundary at CutPieceBytes would fall between the CR at CutPieceBytes - 1 and the LF at
    // CutPieceBytes, so the second piece must start one byte later. The ü then takes offsets 2 *
    // CutPieceBytes - 1 and 2 * CutPieceBytes, straddling the next multiple.
    std::string text(CutPieceBytes - 1, 'a');
    text += "\r\n";
    text += std::string(CutPieceBytes - 2, 'b');
    text += "ü";
    text += std::string(100, 'c');
    ASSERT_EQ(CutPieceCount(text), 3u);
    std::string joined;
    for (std::size_t piece = 0; piece < CutPieceCount(text); ++piece) {
        const std::size_t start = CutPieceStart(text, piece);
        EXPECT_FALSE(SplitsUtf8(text, start)) << piece;
        EXPECT_FALSE(start > 0 && text[start - 1] == '\r' && text[start] == '\n') << piece;
        joined += CutPiece(text, piece);
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(CutPieceStart(text, 1), CutPieceBytes + 1);
    // An empty text still has one piece, and that piece is empty.
    EXPECT_EQ(CutPieceCount(""), 1u);
    EXPECT_EQ(CutPiece("", 0), "");
}

TEST(CutDisplay, PositionsMoveByTheBreaksBeforeThem) {
    // Breaks fall every CutLineBytes bytes in a one-letter run, so an offset moves by the breaks
    // before it. CutLineBytes - 1 stays put, CutLineBytes moves by one, and 3 * CutLineBytes + 5
    // moves by three.
    const std::string text(3 * CutLineBytes + 10, 'x');
    EXPECT_EQ(CutDisplayOffset(text, 0), 0u);
    EXPECT_EQ(CutDisplayOffset(text, CutLineBytes - 1), CutLineBytes - 1);
    EXPECT_EQ(CutDisplayOffset(text, CutLineBytes), CutLineBytes + 1);
    EXPECT_EQ(CutDisplayOffset(text, 3 * CutLineBytes + 5), 3 * CutLineBytes + 8);
    const TDisplay display = Display(text);
    for (std::size_t offset : {std::size_t{0}, CutLineBytes, 2 * CutLineBytes + 17, text.size() - 1})
        EXPECT_EQ(display.Shown[CutDisplayOffset(text, offset)], text[offset]);
}

} // namespace
