/*
 * Drives the editor as a user would, through fixture helpers that move the caret, type and press
 * keys, then reads back text, Scintilla styles, marker bits, margin pixels and wrap and read-only
 * state. The cases cover the Markdown lexer's styles, font choice, trimming of trailing blanks,
 * tab stops and indentation, undo, UTF-8 round trips, character offsets for assistive tools, the
 * switch to unwrapped display for large texts, read-only pieces of giant lines, the change bar and
 * bracket matching. Several tests call Settle after an undo or MarkSaved before reading results.
 * The last test writes a picture of the editor to the build folder.
 */
#include "sourceeditorfixture.h"

#include "editor/ucutdisplay.h"
#include "editor/ueditorfont.h"
#include "editor/ueditormargins.h"
#include "editor/umarkdownlexer.h"
#include "editor/usourceeditor.h"
#include "editor/usynhighlightermarkdown.h"

#include <QAccessible>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Markers returns a bit set with one bit per marker number, so these masks pick out the two change
// bar markers; a marker number of 3, for instance, would give the mask 8.
constexpr int ModifiedMark = 1 << EditorMarker::Modified;
constexpr int SavedMark = 1 << EditorMarker::Saved;

TEST_F(SourceEditor, ColoursTheSampleSourceAsTheWorkedExample) {
    const std::string sample(TSynMarkdownSyn::GetSampleSource());
    FEditor.setText(QString::fromStdString(sample));
    // An end of -1 styles the whole document now, so styles can be read without waiting for a
    // paint.
    Sci(FEditor, QsciScintillaBase::SCI_COLOURISE, 0, -1);
    // find takes the first occurrence, so each excerpt must first appear in the sample at the
    // place where that token is meant.
    const struct {
        const char* Text;
        TMarkdownTokenKind Kind;
    } cases[] = {
        {"# Header", TMarkdownTokenKind::tkHeader},
        {"Some ", TMarkdownTokenKind::tkText},
        {"**bold**", TMarkdownTokenKind::tkBold},
        {" and", TMarkdownTokenKind::tkSpace},
        {"and ", TMarkdownTokenKind::tkText},
        {"*italic*", TMarkdownTokenKind::tkItalic},
        {"`inline code`", TMarkdownTokenKind::tkCode},
        {"> A blockquote", TMarkdownTokenKind::tkBlockquote},
        {"- List", TMarkdownTokenKind::tkListMarker},
        {"List item two", TMarkdownTokenKind::tkText},
        {"```\r\ncode", TMarkdownTokenKind::tkCodeFence},
        {"code fence", TMarkdownTokenKind::tkText},
    };
    for (const auto& c : cases) {
        const std::size_t start = sample.find(c.Text);
        ASSERT_NE(start, std::string::npos) << c.Text;
        const int expected = static_cast<int>(c.Kind);
        // For the fence case only the three backticks are checked; the "\r\ncode" tail only ties
        // the search to the opening fence that is followed by code.
        const std::size_t length = std::string_view(c.Text).find_first_of("\r") == std::string_view::npos
                                       ? std::string_view(c.Text).size()
                                       : 3;
        // For the space and list-marker cases only the first byte carries the kind: the blank
        // before "and" is tkSpace, and only the dash of "- List" is the marker.
        for (std::size_t i = 0;
             i < (c.Kind == TMarkdownTokenKind::tkSpace || c.Kind == TMarkdownTokenKind::tkListMarker ? std::size_t{1}
                                                                                                      : length);
             ++i)
            EXPECT_EQ(StyleAt(static_cast<long>(start + i)), expected) << c.Text << " at " << i;
    }
    // rfind lands on the closing fence, which must be styled as a fence like the opening one.
    EXPECT_EQ(StyleAt(static_cast<long>(sample.rfind("```"))), static_cast<int>(TMarkdownTokenKind::tkCodeFence));
}

TEST_F(SourceEditor, StylesCarryTheAttributeColoursAndFonts) {
    // Packs a colour as Scintilla stores it, red in the low byte; rgb(0, 0, 128) gives 128 << 16 =
    // 8388608.
    auto rgb = [](int r, int g, int b) { return static_cast<long>(r | (g << 8) | (b << 16)); };
    const long black = rgb(0, 0, 0);
    const long white = rgb(255, 255, 255);
    const struct {
        int Style;
        long Fore;
        long Back;
        bool Bold;
        bool Italic;
    } cases[] = {
        {0, rgb(0, 0, 128), white, true, false},
        {1, black, white, true, false},
        {2, black, white, false, true},
        {3, rgb(128, 0, 0), rgb(232, 232, 232), false, false},
        {4, rgb(128, 128, 128), rgb(232, 232, 232), false, false},
        {5, rgb(0, 128, 0), white, false, true},
        {6, rgb(0, 0, 128), white, true, false},
        {7, black, white, false, false},
        {8, black, white, false, false},
        // the bold twins shown for a matched bracket pair keep the colours
        {3 + TMarkdownLexer::MatchedBraceOffset, rgb(128, 0, 0), rgb(232, 232, 232), true, false},
        {7 + TMarkdownLexer::MatchedBraceOffset, black, white, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sci(FEditor, QsciScintillaBase::SCI_STYLEGETFORE, c.Style), c.Fore) << c.Style;
        EXPECT_EQ(Sci(FEditor, QsciScintillaBase::SCI_STYLEGETBACK, c.Style), c.Back) << c.Style;
        // QScintilla hands Qt's font weight to Scintilla negated.
        const long weight = std::abs(Sci(FEditor, QsciScintillaBase::SCI_STYLEGETWEIGHT, c.Style));
        // A weight of QFont::Bold (700) or more counts as bold.
        EXPECT_EQ(weight >= QFont::Bold, c.Bold) << c.Style;
        EXPECT_EQ(Sci(FEditor, QsciScintillaBase::SCI_STYLEGETITALIC, c.Style) != 0, c.Italic) << c.Style;
    }
}

// Fixed pitch as the eye sees it: narrow and wide glyphs advance alike. The font's own flag is not asked, some
// monospaced families (Noto Sans Mono) leave it unset.
TEST_F(SourceEditor, FontIsThirteenPixelFixedPitch) {
    const QFont font = ChooseEditorFont();
    EXPECT_EQ(QFontInfo(font).pixelSize(), 13);
    EXPECT_TRUE(HasEvenGlyphWidths(font)) << QFontInfo(font).family().toStdString();
}

// The glyph check tells the fonts apart by their widths: a proportional family among the installed ones (when
// there is one) fails it, the system's fixed font passes it.
TEST_F(SourceEditor, EvenGlyphWidthsTellFixedFromProportionalFonts) {
    QFont proportional;
    bool found = false;
    // A family is taken only if the font really resolves to it, not to a substitute, and its 'i'
    // advances less than its 'W'.
    for (const QString& family : QFontDatabase::families()) {
        const QFont candidate(family);
        const QFontMetricsF metrics(candidate);
        if (QFontInfo(candidate).family() == family &&
            metrics.horizontalAdvance(QLatin1Char('i')) < metrics.horizontalAdvance(QLatin1Char('W'))) {
            proportional = candidate;
            found = true;
            break;
        }
    }
    // With no proportional family installed, there is nothing for the check to reject.
    if (!found)
        GTEST_SKIP() << "no proportional font installed";
    EXPECT_FALSE(HasEvenGlyphWidths(proportional)) << proportional.family().toStdString();
}

TEST_F(SourceEditor, TrailingBlanksDropWhenTheCaretLeavesTheLine) {
    FEditor.setText("abc\nnext\nkeep  ");
    MoveTo(0, 3);
    Type("  ");
    EXPECT_EQ(Line(0), "abc  ") << "never trimmed while typing on the line";
    Key(Qt::Key_Down);
    EXPECT_EQ(Line(0), "abc");
    MoveTo(2, 0);
    MoveTo(1, 0);
    EXPECT_EQ(Line(2), "keep  ") << "a line only passed through keeps its text";
}

TEST_F(SourceEditor, TrimFollowsTheEditedLineWhenLinesAboveChange) {
    FEditor.setText("one\ntwo");
    MoveTo(1, 3);
    Type(" ");
    FEditor.insertAt("zero\n", 0, 0);
    MoveTo(0, 0);
    EXPECT_EQ(Line(2), "two");
    EXPECT_EQ(Line(0), "zero");
}

TEST_F(SourceEditor, UndoneTrimKeepsItsBlanks) {
    FEditor.setText("abc\nnext  ");
    MoveTo(0, 3);
    Type("  ");
    Key(Qt::Key_Down);
    ASSERT_EQ(Line(0), "abc");
    // The trim is undone together with the typing before it, so the blanks come back.
    FEditor.undo();
    Settle();
    EXPECT_EQ(Line(0), "abc  ");
    EXPECT_EQ(Line(1), "next  ") << "the undo was not an edit of the line the caret was on";
    MoveTo(1, 0);
    EXPECT_EQ(Line(0), "abc  ");
}

TEST_F(SourceEditor, EnterAfterBlanksLeavesNoTrailingBlanks) {
    FEditor.setText("");
    Type("word ");
    Key(Qt::Key_Return);
    EXPECT_EQ(Line(0), "word");
}

// From column 0 on an empty text one Tab gives eight spaces: the indentation is made of spaces,
// not a tab character.
TEST_F(SourceEditor, TabKeyInsertsSpaces) {
    FEditor.setText("");
    Key(Qt::Key_Tab);
    EXPECT_EQ(FEditor.text(), QString(8, ' '));
}

// In "- item  text" the words start at columns 2 and 8, so successive tabs go to 2 and 8, and then
// to the next multiple of 8, which is 16.
TEST_F(SourceEditor, TabLinesUpWithTheWordsOfTheLineAbove) {
    FEditor.setText("- item  text\n\n");
    MoveTo(2, 0);
    Key(Qt::Key_Tab);
    EXPECT_EQ(Line(2), QString(2, ' '));
    Key(Qt::Key_Tab);
    EXPECT_EQ(Line(2), QString(8, ' '));
    Key(Qt::Key_Tab);
    EXPECT_EQ(Line(2), QString(16, ' ')) << "past the last word the next tab stop applies";
}

TEST_F(SourceEditor, NewLineKeepsTheIndentation) {
    FEditor.setText("");
    Type("  item");
    Key(Qt::Key_Return);
    Type("x");
    EXPECT_EQ(Line(1), "  x");
}

TEST_F(SourceEditor, TypingIsUndoneAsOneStep) {
    FEditor.setText("");
    Type("hello");
    FEditor.undo();
    EXPECT_EQ(FEditor.text(), "");
}

// Replacing the whole text clears the undo history.
TEST_F(SourceEditor, NewTextCannotBeUndoneIntoThePreviousEntry) {
    FEditor.setText("first");
    FEditor.setText("second");
    EXPECT_FALSE(FEditor.isUndoAvailable());
}

TEST_F(SourceEditor, TextThatIsNotUtf8IsShownWithReplacementsAsFromQString) {
    // Besides valid text, the samples hold an overlong form, a surrogate half, a code point above
    // the Unicode range, a lone 0xFF, a sequence cut short and a continuation byte with no lead
    // byte.
    const std::string samples[] = {
        "plain ASCII longer than eight bytes",
        "sixteen bytes ok Grüße and more ASCII after it, then an emoji \xF0\x9F\x98\x80 at the end",
        "overlong \xC0\xAF form",
        "surrogate \xED\xA0\x80 half",
        "above U+10FFFF \xF4\x90\x80\x80",
        "an ASCII run of more than eight bytes, then \xFF",
        "cut at the end \xE2\x82",
        "\x80 stray continuation first",
    };
    for (const std::string& sample : samples) {
        FEditor.SetUtf8Text(sample);
        // The expectation is whatever QString's own decoder makes of the bytes, with each invalid
        // sequence replaced, encoded back to UTF-8.
        const QByteArray expected = QString::fromUtf8(sample.data(), static_cast<qsizetype>(sample.size())).toUtf8();
        EXPECT_EQ(FEditor.Utf8Text(), expected.toStdString()) << sample;
    }
}

TEST_F(SourceEditor, Utf8TextIsWholeWhileTheTypingIsInTheMiddle) {
    FEditor.SetUtf8Text("Grüße\nabc\ndef");
    MoveTo(1, 2);
    Type("X");
    EXPECT_EQ(FEditor.Utf8Text(), "Grüße\nabXc\ndef");
    // The target starts longer than the text, so the copy must replace its whole contents, not
    // just overwrite the start.
    std::string reused(100, '#');
    FEditor.CopyUtf8TextTo(reused);
    EXPECT_EQ(reused, "Grüße\nabXc\ndef");
}

TEST_F(SourceEditor, AssistiveToolsReadAndEditTheTextInCharacterOffsets) {
    FEditor.SetUtf8Text("Grüße\nabc");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&FEditor);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    QAccessibleTextInterface* text = accessible->textInterface();
    QAccessibleEditableTextInterface* editable = accessible->editableTextInterface();
    ASSERT_NE(text, nullptr);
    ASSERT_NE(editable, nullptr);

    // Offsets count characters, not bytes: "Grüße\nabc" has 9 characters but 11 bytes.
    EXPECT_EQ(text->characterCount(), 9);
    EXPECT_EQ(text->text(2, 7), QStringLiteral("üße\na"));
    EXPECT_EQ(text->text(6, 9), QStringLiteral("abc"));
    MoveTo(1, 1);
    EXPECT_EQ(text->cursorPosition(), 7);
    text->setCursorPosition(3);
    // Character 3 is byte 4: G and r take one byte each, ü takes two.
    EXPECT_EQ(FEditor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 4) << "after the two bytes of ü";

    EXPECT_EQ(text->selectionCount(), 0);
    text->setSelection(0, 1, 4);
    EXPECT_EQ(FEditor.selectedText(), QStringLiteral("rüß"));
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(1, 4));
    text->removeSelection(0);
    EXPECT_EQ(text->selectionCount(), 0);

    // The edits trace as "Grüße\nabc" to "Göe\nabc" (characters 1 to 4 replaced), then "Göe\naxbc"
    // (x at character 5, after a), then "öe\naxbc" (G deleted).
    editable->replaceText(1, 4, QStringLiteral("ö"));
    editable->insertText(5, QStringLiteral("x"));
    editable->deleteText(0, 1);
    EXPECT_EQ(FEditor.Utf8Text(), "öe\naxbc");
    // Asks for the box of character 4 and maps its centre back, which must give the same offset.
    EXPECT_EQ(text->offsetAtPoint(text->characterRect(4).center()), 4);
}

TEST_F(SourceEditor, LargeTextsAreShownUnwrappedAndSmallerOnesAsWanted) {
    ASSERT_EQ(FEditor.wrapMode(), QsciScintilla::WrapWord);
    // A text one byte over LargeTextBytes is shown unwrapped; a text of exactly LargeTextBytes
    // keeps word wrap.
    const std::string large(TSourceEditor::LargeTextBytes + 1, 'x');
    const std::string limit(TSourceEditor::LargeTextBytes, 'x');
    struct TStep {
        const std::string* Text;
        QsciScintilla::WrapMode Shown;
    };
    // Going large, then at the limit, then large again checks that the switch works in both
    // directions.
    const TStep steps[] = {
        {&large, QsciScintilla::WrapNone}, {&limit, QsciScintilla::WrapWord}, {&large, QsciScintilla::WrapNone}};
    for (const TStep& step : steps) {
        FEditor.SetUtf8Text(*step.Text);
        EXPECT_EQ(FEditor.wrapMode(), step.Shown) << step.Text->size();
        EXPECT_EQ(FEditor.Utf8Text().size(), step.Text->size());
    }

    // A wrap mode chosen while a large text is shown applies to the next smaller one.
    FEditor.setWrapMode(QsciScintilla::WrapCharacter);
    // wrapMode reports the mode shown, while the chosen mode is kept aside until a smaller text is
    // set.
    EXPECT_EQ(FEditor.wrapMode(), QsciScintilla::WrapNone);
    FEditor.setText(QStringLiteral("small"));
    EXPECT_EQ(FEditor.wrapMode(), QsciScintilla::WrapCharacter);
    EXPECT_EQ(FEditor.WantedWrapMode(), QsciScintilla::WrapCharacter);
}

// Unwrapped, QScintilla keeps the caret line's layout only, and every other line on the page is laid out again
// on each paint. Whichever way the view comes to be unwrapped, the page's layouts are kept.
TEST_F(SourceEditor, UnwrappedTextKeepsThePageLaidOut) {
    const auto cache = [this] { return Sci(FEditor, QsciScintillaBase::SCI_GETLAYOUTCACHE); };
    FEditor.SetUtf8Text(std::string(TSourceEditor::LargeTextBytes + 1, 'x'));
    ASSERT_EQ(FEditor.wrapMode(), QsciScintilla::WrapNone);
    EXPECT_EQ(cache(), QsciScintillaBase::SC_CACHE_PAGE);
    FEditor.SetUtf8Text("small");
    ASSERT_EQ(FEditor.wrapMode(), QsciScintilla::WrapWord);
    // Unwrapping by hand, not only through a large text, must also keep the whole page laid out.
    FEditor.setWrapMode(QsciScintilla::WrapNone);
    EXPECT_EQ(cache(), QsciScintillaBase::SC_CACHE_PAGE);
    FEditor.SetUtf8Text("small again");
    EXPECT_EQ(cache(), QsciScintillaBase::SC_CACHE_PAGE);
}

// One line of JSON-like text with multi-byte letters, longer than the editor edits.
std::string OneLongLine(std::size_t bytes) {
    // Records are appended until the size reaches the requested bytes, so the line ends up
    // slightly longer than asked; the "\r\nlast line\r\n" tail follows it.
    std::string text = "[";
    for (int i = 0; text.size() < bytes; ++i)
        text += "{\"id\":" + std::to_string(i) + ",\"name\":\"Grüße (" + std::to_string(i % 7) + ")\"},";
    text += "]\r\nlast line\r\n";
    return text;
}

TEST_F(SourceEditor, LongLinesUpToTheLimitAreShownWholeAndEditable) {
    // A line of exactly BrokenLineBytes is still kept whole and editable.
    const std::string text = "# head\r\n" + std::string(BrokenLineBytes, '{') + "\r\n";
    FEditor.SetUtf8Text(text);
    EXPECT_FALSE(FEditor.IsCut());
    EXPECT_FALSE(FEditor.IsBroken());
    EXPECT_FALSE(FEditor.isReadOnly());
    EXPECT_EQ(FEditor.lines(), 3);
    MoveTo(0, 6);
    Type(QStringLiteral("er"));
    // The comparison goes inside EXPECT_TRUE, so a failure reports only false instead of printing
    // both long strings.
    EXPECT_TRUE(FEditor.Utf8Text() == "# header\r\n" + std::string(BrokenLineBytes, '{') + "\r\n");
}

TEST_F(SourceEditor, PiecesOfAGiantLineAreShownOneAtATimeWithoutATextChange) {
    // CutPieceBytes + LongLineBytes is enough text to give exactly two pieces.
    const std::string text = OneLongLine(CutPieceBytes + LongLineBytes);
    // The spy is attached before the text is set, so it counts the switch into the cut display as
    // one signal.
    QSignalSpy cutOrNot(&FEditor, &TSourceEditor::CutChanged);
    FEditor.SetUtf8Text(text);
    Settle();
    ASSERT_EQ(FEditor.PieceCount(), 2u);
    EXPECT_EQ(FEditor.Piece(), 0u);
    EXPECT_TRUE(FEditor.isReadOnly());
    EXPECT_EQ(cutOrNot.count(), 1);
    // A piece is shown broken into many display lines, more than CutPieceBytes / CutLineBytes.
    EXPECT_GT(FEditor.lines(), static_cast<int>(CutPieceBytes / CutLineBytes));
    EXPECT_TRUE(FEditor.Utf8Text() == CutPiece(text, 0));

    // Keys change nothing, not even the blanks the trimmer would drop.
    MoveTo(3, 5);
    Type(QStringLiteral("typed  "));
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Return);
    MoveTo(0, 0);
    EXPECT_TRUE(FEditor.Utf8Text() == CutPiece(text, 0));

    QSignalSpy changed(&FEditor, &QsciScintilla::textChanged);
    QSignalSpy cut(&FEditor, &TSourceEditor::CutChanged);
    // Switching pieces swaps the display without emitting textChanged, but it does emit
    // CutChanged.
    FEditor.ShowPiece(text, 1);
    EXPECT_EQ(FEditor.Piece(), 1u);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(cut.count(), 1);
    EXPECT_TRUE(FEditor.isReadOnly());
    EXPECT_TRUE(FEditor.Utf8Text() == CutPiece(text, 1));
    // Together the two pieces cover the text exactly, with nothing overlapping and nothing left
    // out.
    EXPECT_EQ(CutPiece(text, 0).size() + CutPiece(text, 1).size(), text.size());

    // A range of the text is found in its piece, at its place in the display.
    const std::size_t at = text.find("\"id\":7");
    // The range is given in byte offsets into the whole text; the editor picks the piece that
    // holds it and selects it there.
    FEditor.SelectUtf8Range(text, at, at + 6);
    EXPECT_EQ(FEditor.Piece(), 0u);
    EXPECT_EQ(FEditor.selectedText(), QStringLiteral("\"id\":7"));
    const std::size_t late = text.rfind("last line");
    FEditor.SelectUtf8Range(text, late, late + 9);
    EXPECT_EQ(FEditor.Piece(), 1u);
    EXPECT_EQ(FEditor.selectedText(), QStringLiteral("last line"));

    // The next ordinary text is editable again, also one set through QString.
    const auto shownBefore = cutOrNot.count();
    FEditor.SetUtf8Text("small\n");
    EXPECT_FALSE(FEditor.IsCut());
    EXPECT_FALSE(FEditor.isReadOnly());
    // Leaving the cut display for an ordinary text emits CutChanged once more.
    EXPECT_EQ(cutOrNot.count(), shownBefore + 1);
    MoveTo(0, 5);
    Type(QStringLiteral("er"));
    EXPECT_EQ(FEditor.Utf8Text(), "smaller\n");
    FEditor.SetUtf8Text(text);
    FEditor.setText(QStringLiteral("plain"));
    EXPECT_FALSE(FEditor.IsCut());
    EXPECT_FALSE(FEditor.isReadOnly());
    // Counted from shownBefore: one signal for "small\n", one for returning to the giant text and
    // one for leaving it through setText.
    EXPECT_EQ(cutOrNot.count(), shownBefore + 3);
}

TEST_F(SourceEditor, ChangeBarMarksEditedLinesThenSavedLines) {
    FEditor.setText("a\nb\nc");
    for (int line = 0; line < 3; ++line)
        EXPECT_EQ(Markers(line) & (ModifiedMark | SavedMark), 0) << line;

    MoveTo(1, 1);
    Type("x");
    EXPECT_EQ(Markers(0) & ModifiedMark, 0);
    EXPECT_NE(Markers(1) & ModifiedMark, 0);
    EXPECT_EQ(Markers(2) & ModifiedMark, 0);
    // A line that is edited but not yet saved is painted yellow in the change bar.
    EXPECT_EQ(ChangeBarPixel(1), QColor(252, 233, 0));

    // MarkSaved turns each modified mark into a saved mark, which is painted green.
    FEditor.MarkSaved();
    Settle();
    EXPECT_EQ(Markers(1) & (ModifiedMark | SavedMark), SavedMark);
    EXPECT_EQ(ChangeBarPixel(1), QColor(0, 128, 0));

    // Editing a saved line again turns it back to modified, and the saved bit goes away.
    Type("y");
    EXPECT_EQ(Markers(1) & (ModifiedMark | SavedMark), ModifiedMark);

    FEditor.ResetChangeBar();
    EXPECT_EQ(Markers(1) & (ModifiedMark | SavedMark), 0);
}

TEST_F(SourceEditor, NewLinesAreMarkedChanged) {
    FEditor.setText("a");
    MoveTo(0, 1);
    // Splitting a line marks both halves: the line that was split and the new one.
    Key(Qt::Key_Return);
    Type("b");
    EXPECT_NE(Markers(0) & ModifiedMark, 0);
    EXPECT_NE(Markers(1) & ModifiedMark, 0);
}

TEST_F(SourceEditor, MatchedBracketsTurnBoldAndKeepTheirColour) {
    FEditor.setText("(a) [b `{x}`");
    const int text = static_cast<int>(TMarkdownTokenKind::tkText);
    const int code = static_cast<int>(TMarkdownTokenKind::tkCode);
    const int bold = TMarkdownLexer::MatchedBraceOffset;
    // Caret at 0, just before "(", makes it and ")" at byte 2 bold while their kind stays the
    // same.
    MoveTo(0, 0);
    EXPECT_EQ(StyleAt(0), text + bold);
    EXPECT_EQ(StyleAt(2), text + bold);
    // Column 5 is just after "[", which has no partner in this line, so nothing turns bold.
    MoveTo(0, 5);
    EXPECT_EQ(StyleAt(0), text);
    EXPECT_EQ(StyleAt(2), text);
    EXPECT_EQ(StyleAt(4), text) << "an unmatched bracket stays as it is";
    // Column 10 is just before "}", which pairs with "{" at byte 8, inside the code span.
    MoveTo(0, 10);
    EXPECT_EQ(StyleAt(8), code + bold);
    EXPECT_EQ(StyleAt(10), code + bold);
}

// A partner is looked for within 64 KiB: the opening bracket of a document of megabytes is left as it is.
TEST_F(SourceEditor, APartnerIsLookedForNearTheBracketOnly) {
    const int text = static_cast<int>(TMarkdownTokenKind::tkText);
    const int bold = TMarkdownLexer::MatchedBraceOffset;
    const std::string near = std::string(60000, 'x');
    // 60000 bytes lies within 64 KiB (65536), while 70000 lies beyond it.
    const std::string far = std::string(70000, 'x');
    FEditor.setText(QString::fromStdString("(" + far + ")\n[" + near + "]"));
    MoveTo(0, 0);
    EXPECT_EQ(StyleAt(0), text);
    const long open = static_cast<long>(far.size()) + 3;
    const long close = open + static_cast<long>(near.size()) + 1;
    // The column is just past "]", which is at column near.size() + 1.
    MoveTo(1, static_cast<int>(near.size()) + 2);
    EXPECT_EQ(StyleAt(close), text + bold);
    EXPECT_EQ(StyleAt(open), text + bold);
}

TEST_F(SourceEditor, DeletingABoldBracketLeavesNothingBold) {
    FEditor.setText("x(a)y");
    MoveTo(0, 1);
    // Deleting "(" leaves ")" without a partner, so it must lose the bold style too.
    Key(Qt::Key_Delete);
    ASSERT_EQ(FEditor.text(), "xa)y");
    for (long position = 0; position < 4; ++position)
        EXPECT_EQ(StyleAt(position), static_cast<int>(TMarkdownTokenKind::tkText)) << position;
}

TEST_F(SourceEditor, LineNumbersHaveRoomForTwoDigits) {
    FEditor.setText("one line");
    // The margin must fit two digits in the line-number style even when the text has only one
    // line.
    const long twoDigits = FEditor.SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH,
                                                 static_cast<uintptr_t>(QsciScintillaBase::STYLE_LINENUMBER), "99");
    EXPECT_GE(FEditor.marginWidth(EditorMargin::LineNumbers), twoDigits);
    EXPECT_EQ(FEditor.marginWidth(EditorMargin::Marks), 24);
    EXPECT_EQ(FEditor.marginWidth(EditorMargin::ChangeBar), 4);
}

// Leaves a picture of the editor beside the build for a person to look at.
TEST_F(SourceEditor, WritesPictureOfTheSampleSource) {
    FEditor.resize(560, 260);
    FEditor.setText(QString::fromStdString(std::string(TSynMarkdownSyn::GetSampleSource())) +
                    "\r\nA long line that is wider than the editor wraps onto the next screen row but stays one line "
                    "of text (with [brackets]).");
    // One edit is saved and a later one is not, so the picture shows both change bar colours.
    MoveTo(2, 0);
    Type("x");
    FEditor.MarkSaved();
    MoveTo(12, 0);
    Type("y");
    // The caret goes near the end of the long line so that the picture shows it on a wrapped row.
    MoveTo(12, FEditor.lineLength(12) - 1);
    // LOCKLEAF_BINARY_DIR places the file in the build folder, beside the build.
    const QString path = QStringLiteral(LOCKLEAF_BINARY_DIR "/editor-sample.png");
    EXPECT_TRUE(FEditor.grab().save(path));
}

} // namespace
