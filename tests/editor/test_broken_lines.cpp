// A text with a line too long to lay out while typing is shown broken into short lines and stays editable: the
// breaks are the display's alone, whatever the user types, deletes, undoes or copies.
//
// The texts here end their real lines with CR alone, so every "\n" the editor shows is a break of the display:
// the entry's text must always be the shown text without its "\n" characters.
#include "sourceeditorfixture.h"

#include "editor/ucutdisplay.h"

#include <QClipboard>
#include <QSignalSpy>

#include <random>
#include <string>

namespace {

std::string WithoutLineFeeds(std::string text) {
    std::erase(text, '\n');
    return text;
}

// A long line of words and JSON, with CR line ends around it.
std::string LongLineText(std::size_t bytes) {
    std::string text = "# head\r";
    for (int i = 0; text.size() < bytes; ++i)
        text += "{\"id\":" + std::to_string(i) + ",\"note\":\"some words   here\"},";
    return text + "\rlast line\r";
}

class BrokenLines : public SourceEditor {
protected:
    [[nodiscard]] std::string Shown() const {
        const auto length = static_cast<std::size_t>(FEditor.length());
        std::string shown(length + 1, '\0');
        Sci(FEditor, QsciScintillaBase::SCI_GETTEXT, static_cast<long>(length) + 1,
            reinterpret_cast<long>(shown.data()));
        shown.resize(length);
        return shown;
    }

    // The entry's text, checked against what is shown.
    [[nodiscard]] std::string Text() const {
        std::string text = FEditor.Utf8Text();
        EXPECT_TRUE(text == WithoutLineFeeds(Shown()));
        return text;
    }

    // The text's offset of a shown position: the shown "\n" before it are all the display's.
    [[nodiscard]] std::size_t TextOffset(long position) const {
        const std::string shown = Shown();
        return static_cast<std::size_t>(position) -
               static_cast<std::size_t>(std::count(shown.begin(), shown.begin() + position, '\n'));
    }

    [[nodiscard]] long Position(int line, int index) const { return FEditor.positionFromLineIndex(line, index); }

    void Undo() { Sci(FEditor, QsciScintillaBase::SCI_UNDO); }
    void Redo() { Sci(FEditor, QsciScintillaBase::SCI_REDO); }
};

TEST_F(BrokenLines, TypingDeletingAndUndoingReachTheTextWithoutTheBreaks) {
    const std::string original = LongLineText(3 * BrokenLineBytes);
    QSignalSpy shown(&FEditor, &TSourceEditor::CutChanged);
    FEditor.SetUtf8Text(original);
    Settle();
    EXPECT_TRUE(FEditor.IsBroken());
    EXPECT_FALSE(FEditor.IsCut());
    EXPECT_FALSE(FEditor.isReadOnly());
    EXPECT_EQ(shown.count(), 1);
    EXPECT_GT(FEditor.lines(), static_cast<int>(original.size() / CutLineBytes));
    EXPECT_TRUE(Text() == original);
    const int lines = FEditor.lines();

    // Typed at the start of a display line: the text gets it where the break stands.
    std::string expected = original;
    expected.insert(TextOffset(Position(2, 0)), "ab");
    MoveTo(2, 0);
    Type(QStringLiteral("ab"));
    EXPECT_TRUE(Text() == expected);

    // Backspace over what was typed, then over the break itself: the text is as it was, the lines joined.
    for (int i = 0; i < 3; ++i)
        Key(Qt::Key_Backspace);
    EXPECT_TRUE(Text() == original);
    EXPECT_EQ(FEditor.lines(), lines - 1);

    // A selection across breaks, typed over.
    const long from = Position(3, 10);
    const long to = Position(6, 20);
    expected = original;
    expected.replace(TextOffset(from), TextOffset(to) - TextOffset(from), "Z");
    FEditor.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(from), to);
    Type(QStringLiteral("Z"));
    EXPECT_TRUE(Text() == expected);

    // Undone to the start and redone to the end, the breaks come back with the bytes around them.
    while (FEditor.isUndoAvailable())
        Undo();
    EXPECT_TRUE(Text() == original);
    EXPECT_EQ(FEditor.lines(), lines);
    while (FEditor.isRedoAvailable())
        Redo();
    EXPECT_TRUE(Text() == expected);
}

TEST_F(BrokenLines, BlanksBeforeABreakStayAndCopiesGoWithoutBreaks) {
    const std::string original = LongLineText(2 * BrokenLineBytes);
    FEditor.SetUtf8Text(original);
    Settle();

    // The trimmer drops blanks at the end of an edited line; before a break they are inside the text's line.
    MoveTo(4, Line(4).size());
    const std::size_t end = TextOffset(FEditor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
    Type(QStringLiteral("x  "));
    MoveTo(8, 0);
    std::string expected = original;
    expected.insert(end, "x  ");
    EXPECT_TRUE(Text() == expected);

    const long from = Position(2, 3);
    const long to = Position(5, 7);
    FEditor.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(from), to);
    FEditor.copy();
    const std::string copied = QApplication::clipboard()->text().toStdString();
    EXPECT_EQ(copied, expected.substr(TextOffset(from), TextOffset(to) - TextOffset(from)));
    EXPECT_EQ(copied.find('\n'), std::string::npos);
}

TEST_F(BrokenLines, AHitIsSelectedWhereTheDisplayShowsIt) {
    const std::string original = LongLineText(2 * BrokenLineBytes);
    FEditor.SetUtf8Text(original);
    const std::string hit = "\"id\":400,";
    const std::size_t at = original.find(hit);
    ASSERT_NE(at, std::string::npos);
    FEditor.SelectUtf8Range(original, at, at + hit.size());
    EXPECT_EQ(WithoutLineFeeds(FEditor.selectedText().toStdString()), hit);
}

// Random edits, each its own undo step, then random undos and redos: every state the undo history goes back to
// is a state the text was in, and the text is always the shown text without the display's breaks.
TEST_F(BrokenLines, RandomEditsUndosAndRedosKeepTheTextAndItsHistory) {
    std::mt19937 random(20261214);
    const auto below = [&random](long count) { return static_cast<long>(random() % static_cast<unsigned>(count)); };
    std::string original;
    while (original.size() < 3 * BrokenLineBytes)
        original += static_cast<char>('a' + below(26));
    original[100] = '\r';
    original[2 * BrokenLineBytes] = '\r';
    FEditor.SetUtf8Text(original);
    ASSERT_TRUE(FEditor.IsBroken());
    std::vector<std::string> states{Text()};
    std::size_t current = 0;
    for (int step = 0; step < 400; ++step) {
        const int kind = static_cast<int>(below(10));
        if (kind < 2 && current > 0) {
            Undo();
            --current;
        } else if (kind < 4 && current + 1 < states.size()) {
            Redo();
            ++current;
        } else {
            const long length = FEditor.length();
            // Half of the edits right at a line's end, which is mostly a break.
            const long position = below(2) == 0
                                      ? below(length + 1)
                                      : Sci(FEditor, QsciScintillaBase::SCI_GETLINEENDPOSITION, below(FEditor.lines()));
            FEditor.beginUndoAction();
            // Nothing to delete makes no step in the history: an empty text gets an insertion instead.
            if (kind < 7 || length == 0) {
                const std::string typed = below(3) == 0 ? std::string("\r") : std::string(1 + below(300), 'Q');
                Sci(FEditor, QsciScintillaBase::SCI_INSERTTEXT, position, reinterpret_cast<long>(typed.c_str()));
            } else {
                const long count = std::min(length, 1 + below(2 * static_cast<long>(CutLineBytes)));
                Sci(FEditor, QsciScintillaBase::SCI_DELETERANGE, std::min(position, length - count), count);
            }
            FEditor.endUndoAction();
            states.resize(current + 1);
            states.push_back(Text());
            current = states.size() - 1;
        }
        ASSERT_TRUE(Text() == states[current]) << "step " << step;
    }
}

} // namespace
