/*
 * Checks the UTF-8 helpers: lowering against a table of cases and against a reference that lowers
 * one code point at a time through Qt, counting and stepping over code points, validity under the
 * encoding rules, and the encoder against Qt's. The random texts come from generators with fixed
 * seeds, so every run builds the same texts and a failure repeats. Each random text is made by
 * joining pieces, which puts boundaries between ASCII, multi-byte and stray bytes at changing
 * offsets.
 */
#include "core/uutf8text.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// One table row; Name becomes the suffix of the test's name.
struct TLowerCase {
    const char* Name;
    std::string Text;
    std::string Lowered;
};

class LowerCaseCases : public ::testing::TestWithParam<TLowerCase> {};

TEST_P(LowerCaseCases, SimpleMapping) {
    const TLowerCase& c = GetParam();
    EXPECT_EQ(LowerCase(c.Text), c.Lowered);
    // Lowering keeps the number of code points even where the byte length changes, as when two
    // bytes become three or U+0130 becomes plain 'i'.
    EXPECT_EQ(Utf8CodePointCount(LowerCase(c.Text)), Utf8CodePointCount(c.Text));
}

INSTANTIATE_TEST_SUITE_P(
    Utf8, LowerCaseCases,
    ::testing::Values(TLowerCase{"Ascii", "Hello, WORLD @[`{ 09", "hello, world @[`{ 09"},
                      TLowerCase{"LongAscii", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdef",
                                 "abcdefghijklmnopqrstuvwxyz0123456789abcdef"},
                      TLowerCase{"Umlauts", "\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F"},
                      TLowerCase{"CapitalSharpS", "\xE1\xBA\x9E", "\xC3\x9F"},
                      TLowerCase{"DottedCapitalIBecomesOneByte", "\xC4\xB0X", "ix"},
                      TLowerCase{"TwoBytesBecomeThree", "\xC8\xBA", "\xE2\xB1\xA5"},
                      TLowerCase{"GreekSigma", "\xCE\xA3\xCE\x9F\xCE\xA3", "\xCF\x83\xCE\xBF\xCF\x83"},
                      TLowerCase{"DeseretOutsideBmp", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},
                      TLowerCase{"EmojiUnchanged", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
                      TLowerCase{"InvalidBytesKept", "A\xFF\xC3(\xE0\x80\x80Z", "a\xFF\xC3(\xE0\x80\x80z"},
                      TLowerCase{"TruncatedSequenceAtEnd", "AB\xE2\x82", "ab\xE2\x82"}, TLowerCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// The same mapping, one code point at a time, with no fast paths.
std::string ReferenceLower(const std::string& text) {
    // Works in sequence-sized steps: a step of one byte that is 0x80 or more is a stray byte and
    // is copied unchanged; any other step is decoded by Qt, lowered with QChar::toLower and
    // encoded again.
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t len = Utf8SequenceLength(text, pos);
        // Stray bytes are copied by hand because decoding them through Qt would not give the same
        // bytes back.
        if (len == 1 && static_cast<unsigned char>(text[pos]) >= 0x80) {
            out += text[pos];
        } else {
            const QString cp = QString::fromUtf8(text.data() + pos, static_cast<qsizetype>(len));
            const char32_t upper = cp.toUcs4().at(0);
            // U+0130 is mapped to 'i' by hand so the reference matches the
            // "DottedCapitalIBecomesOneByte" case.
            const char32_t lowered = upper == 0x0130 ? U'i' : QChar::toLower(upper);
            out += QString::fromUcs4(&lowered, 1).toStdString();
        }
        pos += len;
    }
    return out;
}

TEST(LowerCase, FastPathAgreesWithOneCodePointAtATime) {
    const std::string pieces[] = {
        "A", "z", "Q", " ", "\xC3\x9C", "\xC4\xB0", "\xE1\xBA\x9E", "\xF0\x9F\x98\x80", "\xFF", "\xC8\xBA", "\n", "0"};
    // A fixed seed makes the 200 texts the same on every run.
    std::mt19937 random(42);
    std::string buffer;
    for (int round = 0; round < 200; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 70);
        for (int i = 0; i < length; ++i)
            text += pieces[random() % std::size(pieces)];
        // One buffer is reused for every round, so a longer earlier result that left bytes behind
        // would make the comparison fail.
        EXPECT_EQ(std::string(LowerCaseInto(text, buffer)), ReferenceLower(text)) << text;
    }
}

// Western European text is lowered eight bytes at a time; every character from U+0080 to U+00FF, stray lead
// bytes and ASCII land at every position of such a word.
TEST(LowerCase, Latin1WordsAgreeWithOneCodePointAtATime) {
    // The first six pieces are ASCII and two lead bytes with no continuation; the loop adds the
    // 128 two-byte encodings of U+0080 to U+00FF.
    std::vector<std::string> pieces = {"A", "z", "@", "[", "\xC3", "\xC2"};
    for (char32_t c = 0x80; c <= 0xFF; ++c)
        pieces.push_back(QString::fromUcs4(&c, 1).toStdString());
    std::mt19937 random(3);
    std::string buffer;
    for (int round = 0; round < 500; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i)
            text += pieces[random() % (random() % 2 == 0 ? pieces.size() : 6)];
        EXPECT_EQ(std::string(LowerCaseInto(text, buffer)), ReferenceLower(text)) << text;
    }
}

TEST(Utf8Text, ValidTextCountsAgreeWithTheDecoder) {
    const std::string pieces[] = {"a", " ", "\xC3\xBC", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "Z"};
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 60);
        for (int i = 0; i < length; ++i)
            text += pieces[random() % std::size(pieces)];
        const std::size_t count = Utf8CodePointCount(text);
        EXPECT_EQ(Utf8CodePointCountValid(text), count) << text;
        // Steps up to count + 1 also check advancing past the last code point.
        for (std::size_t step = 0; step <= count + 1; ++step)
            EXPECT_EQ(Utf8AdvanceValid(text, 0, step), Utf8Advance(text, 0, step)) << text << " " << step;
    }
}

TEST(Utf8Text, CountAndAdvanceStepWholeCodePoints) {
    const std::string text = "a\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80\xFF"; // 1, 2, 3, 4 bytes and a stray byte
    EXPECT_EQ(Utf8CodePointCount(text), 5u);
    // Offsets: 'a' at 0, the two-byte character at 1, the three-byte one at 3, the four-byte one
    // at 6 and the stray byte at 10, so two steps from 0 land on 3 and two from 3 land on 10.
    EXPECT_EQ(Utf8Advance(text, 0, 2), 3u);
    EXPECT_EQ(Utf8Advance(text, 3, 2), 10u);
    // Asking for more steps than there are code points stops at the text's size, 11.
    EXPECT_EQ(Utf8Advance(text, 0, 99), text.size());
}

// Each case once at the start and once after nine ASCII bytes, so that it also falls behind the eight-byte
// ASCII steps, and once cut short where that changes the answer.
TEST(Utf8Text, ValidityFollowsTheEncodingRules) {
    const struct {
        const char* Bytes;
        bool Valid;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"\xC3\xBC", true},          // U+00FC
        {"\xE2\x82\xAC", true},      // U+20AC
        {"\xF0\x9F\x98\x80", true},  // U+1F600
        {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF, the last code point
        {"\xED\x9F\xBF", true},      // U+D7FF, just below the surrogates
        {"\xC0\xAF", false},         // overlong "/"
        {"\xC1\xBF", false},         // overlong
        {"\xE0\x9F\xBF", false},     // overlong three-byte form
        {"\xF0\x8F\xBF\xBF", false}, // overlong four-byte form
        {"\xED\xA0\x80", false},     // U+D800, a surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\xF5\x80\x80\x80", false}, // lead byte that starts nothing
        {"\x80", false},             // continuation byte on its own
        {"\xFF", false},             // never in UTF-8
        {"\xE2\x82", false},         // cut short
        {"\xE2\x28\xAC", false},     // second byte no continuation
        {"\xF0\x9F\x98\x28", false}, // last byte no continuation
    };
    for (const auto& c : cases) {
        const std::string bytes = c.Bytes;
        EXPECT_EQ(IsValidUtf8(bytes), c.Valid) << testing::PrintToString(bytes);
        // Nine ASCII bytes in front put the case just after the first eight-byte step, and the
        // ASCII tail behind it checks that a cut-short sequence is caught when more text follows.
        EXPECT_EQ(IsValidUtf8("123456789" + bytes + "tail of ascii"), c.Valid) << testing::PrintToString(bytes);
        // Seventeen ASCII bytes in front put the case at the very end, after two eight-byte steps.
        EXPECT_EQ(IsValidUtf8(std::string(17, 'a') + bytes), c.Valid) << testing::PrintToString(bytes);
    }
}

TEST(Utf8Text, EncoderAgreesWithQtForEveryLength) {
    // Both sides of every boundary between encoded lengths (0x7F/0x80, 0x7FF/0x800,
    // 0xFFFF/0x10000), the neighbours of the surrogate range and the last code point.
    for (const char32_t codePoint : {U'\0', U'A', U'\x7F', U'\x80', U'\xFC', U'\x7FF', U'\x800', U'\x20AC', U'\xD7FF',
                                     U'\xE000', U'\xFFFD', U'\xFFFF', U'\x10000', U'\x1F600', U'\x10FFFF'}) {
        std::string text;
        AppendUtf8(text, codePoint);
        EXPECT_EQ(QByteArray::fromStdString(text), QString::fromUcs4(&codePoint, 1).toUtf8())
            << static_cast<unsigned>(codePoint);
        EXPECT_TRUE(IsValidUtf8(text));
        // The length read from the lead byte must equal the number of bytes the encoder wrote.
        EXPECT_EQ(Utf8LeadLength(static_cast<unsigned char>(text[0])), text.size());
    }
}

} // namespace
