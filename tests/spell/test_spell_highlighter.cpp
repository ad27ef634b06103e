// The underlines in the entry editor: which words, when, and how much is checked at once.
#include "../editor/qtapplicationenvironment.h"

#include "editor/ucutdisplay.h"
#include "editor/uscintillacall.h"
#include "editor/usourceeditor.h"
#include "spell/uspellhighlighter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Sci = QsciScintillaBase;

// Words are right unless they are in the list of wrong ones; every word asked about is counted.
class HighlighterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Editor.resize(600, 400);
        Editor.show();
        Highlighter = new TSpellHighlighter(Editor, [this](std::string_view word) {
            ++Asked;
            return Wrong.count(std::string(word)) == 0;
        });
        Highlighter->SetEnabled(true);
    }

    void Settle() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return Highlighter->IsIdle(); }, 10000));
    }

    // The underlined words, in order.
    std::vector<std::string> Underlined() {
        std::vector<std::string> words;
        const long length = SciCall(Editor, Sci::SCI_GETLENGTH);
        const std::string text = Editor.Utf8Text();
        long pos = 0;
        while (pos < length) {
            if (SciCall(Editor, Sci::SCI_INDICATORVALUEAT, TSpellHighlighter::kIndicator, pos) != 0) {
                const long end = SciCall(Editor, Sci::SCI_INDICATOREND, TSpellHighlighter::kIndicator, pos);
                words.push_back(text.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(end - pos)));
                pos = end;
            } else {
                pos = SciCall(Editor, Sci::SCI_INDICATOREND, TSpellHighlighter::kIndicator, pos);
                if (pos <= 0)
                    break;
            }
        }
        return words;
    }

    TSourceEditor Editor;
    TSpellHighlighter* Highlighter = nullptr;
    std::set<std::string> Wrong{"wrng", "mispeled", "codee", "typo"};
    int Asked = 0;
};

TEST_F(HighlighterTest, UnderlinesWrongWordsOfProseOnly) {
    Editor.SetUtf8Text("# A wrng title\n"
                       "Text with `codee` and mispeled words.\n"
                       "```\n"
                       "wrng inside code\n"
                       "```\n"
                       "See https://x.org/wrng and [wrng](wrng) too.\n");
    Settle();
    EXPECT_EQ(Underlined(), (std::vector<std::string>{"wrng", "mispeled", "wrng"}));
    // The underline is no style: the Markdown colours stay.
    EXPECT_EQ(SciCall(Editor, Sci::SCI_INDICGETSTYLE, TSpellHighlighter::kIndicator), Sci::INDIC_SQUIGGLEPIXMAP);
}

// Lines of prose without a single word (rules, lone markers) between lines with words.
TEST_F(HighlighterTest, PassesLinesWithoutWords) {
    Editor.SetUtf8Text("wrng typo here and there, the longest line of them all\n- -\n* * *\n***\n\nmore wrng\n");
    Settle();
    EXPECT_EQ(Underlined(), (std::vector<std::string>{"wrng", "typo", "wrng"}));
}

TEST_F(HighlighterTest, FollowsTyping) {
    Editor.SetUtf8Text("first line\n");
    Settle();
    EXPECT_TRUE(Underlined().empty());
    Editor.setFocus();
    Editor.SendScintilla(Sci::SCI_DOCUMENTEND);
    QTest::keyClicks(&Editor, "a typo here");
    Settle();
    EXPECT_EQ(Underlined(), std::vector<std::string>{"typo"});
    // Fixing the word takes the underline away.
    QTest::keyClick(&Editor, Qt::Key_Home);
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(&Editor, Qt::Key_Right);
    QTest::keyClicks(&Editor, "x");
    Settle();
    EXPECT_TRUE(Underlined().empty()) << Editor.Utf8Text();
}

TEST_F(HighlighterTest, AFenceTypedAboveTurnsTheLinesBelowIntoCode) {
    Editor.SetUtf8Text("top\nwrng one\nwrng two\n");
    Settle();
    EXPECT_EQ(Underlined().size(), 2u);
    Editor.SendScintilla(Sci::SCI_GOTOPOS, 4UL);
    Editor.setFocus();
    QTest::keyClicks(&Editor, "```");
    QTest::keyClick(&Editor, Qt::Key_Return);
    Settle();
    EXPECT_TRUE(Underlined().empty()) << Editor.Utf8Text();
    // Undone, the lines are prose again.
    Editor.undo();
    Settle();
    EXPECT_EQ(Underlined().size(), 2u) << Editor.Utf8Text();
}

TEST_F(HighlighterTest, OffTakesEveryUnderlineAway) {
    Editor.SetUtf8Text("wrng and typo\n");
    Settle();
    EXPECT_EQ(Underlined().size(), 2u);
    Highlighter->SetEnabled(false);
    EXPECT_TRUE(Underlined().empty());
    Editor.SetUtf8Text("wrng again\n");
    QApplication::processEvents();
    EXPECT_TRUE(Underlined().empty());
    Highlighter->SetEnabled(true);
    Settle();
    EXPECT_EQ(Underlined().size(), 1u);
}

TEST_F(HighlighterTest, RecheckFollowsTheWordsAccepted) {
    Editor.SetUtf8Text("wrng and typo\n");
    Settle();
    Wrong.erase("typo");
    Highlighter->RecheckAll();
    Settle();
    EXPECT_EQ(Underlined(), std::vector<std::string>{"wrng"});
}

TEST_F(HighlighterTest, FindsTheWordUnderACaret) {
    Editor.SetUtf8Text("one wrng two\n");
    Settle();
    EXPECT_EQ(Highlighter->MisspelledWordAt(4), std::make_pair(4, 8));
    EXPECT_EQ(Highlighter->MisspelledWordAt(8), std::make_pair(4, 8)) << "right after the word";
    EXPECT_EQ(Highlighter->MisspelledWordAt(1), std::nullopt);
}

// A large entry: only what the screen shows (and a margin) is checked, each slice stays short, and scrolling to
// the end checks the lines there.
TEST_F(HighlighterTest, ALargeEntryIsCheckedOnlyWhereShownAndInShortSlices) {
    std::string text;
    const std::string line = "some words wrng and more words to check on every line of it\n";
    while (text.size() < 5u * 1024 * 1024)
        text += line;
    const int lines = static_cast<int>(text.size() / line.size());
    QElapsedTimer show;
    show.start();
    Editor.SetUtf8Text(text);
    Settle();
    const std::uint64_t checked = Highlighter->LinesChecked();
    EXPECT_LT(checked, 200u) << "of " << lines << " lines";
    EXPECT_GT(checked, 5u);
    // To the end: the lines there are underlined.
    Editor.SendScintilla(Sci::SCI_DOCUMENTEND);
    QApplication::processEvents();
    Settle();
    EXPECT_LT(Highlighter->LinesChecked(), checked + 200u);
    const long last = SciCall(Editor, Sci::SCI_POSITIONFROMLINE, lines - 2);
    EXPECT_NE(Highlighter->MisspelledWordAt(static_cast<int>(last) + 11), std::nullopt);

    // A keystroke in the middle costs the check of its line, not of the text.
    Editor.SendScintilla(Sci::SCI_GOTOLINE, static_cast<unsigned long>(lines / 2));
    QApplication::processEvents();
    Settle();
    const int askedBefore = Asked;
    Editor.setFocus();
    QElapsedTimer key;
    key.start();
    QTest::keyClicks(&Editor, "x");
    Settle();
    EXPECT_LE(Asked - askedBefore, 20) << "words checked after one keystroke";
    EXPECT_LE(Highlighter->LongestSlice(), 60);
    std::printf("5 MiB entry: %llu lines checked of %d; keystroke and its check %lld ms; longest check %lld ms\n",
                static_cast<unsigned long long>(Highlighter->LinesChecked()), lines,
                static_cast<long long>(key.elapsed()), static_cast<long long>(Highlighter->LongestSlice()));
}

// One long line (no line breaks at all) is checked in slices, not in one go: shown whole, as a text set through
// QString is.
TEST_F(HighlighterTest, ALongLineIsCheckedInSlices) {
    std::string text;
    while (text.size() + 10 < LongLineBytes)
        text += "wrng word ";
    Editor.setText(QString::fromStdString(text));
    int slices = 0;
    qint64 longest = 0;
    QElapsedTimer clock;
    while (!Highlighter->IsIdle()) {
        clock.start();
        QApplication::processEvents(QEventLoop::AllEvents, 0);
        longest = std::max(longest, clock.elapsed());
        ++slices;
        ASSERT_LT(slices, 100000);
    }
    EXPECT_GT(slices, 2);
    std::printf("almost 2 MiB line: %d rounds of the event loop, the longest %lld ms, the longest check %lld ms\n",
                slices, static_cast<long long>(longest), static_cast<long long>(Highlighter->LongestSlice()));
    // The slice's own budget plus one piece's split, with room for a loaded machine.
    EXPECT_LE(Highlighter->LongestSlice(), 60);
    EXPECT_FALSE(Underlined().empty());
}

} // namespace
