#pragma once

#include <QObject>

#include <functional>

class QsciScintilla;

// Drops the blanks at the end of a line the user edited once the caret has left that line, so that typing a
// space before the next word is never undone under the user's fingers. Lines only passed through stay as they
// are: merely moving the caret must not change the text.
class TTrailingBlankTrimmer : public QObject {
    Q_OBJECT

public:
    explicit TTrailingBlankTrimmer(QsciScintilla& editor);

    // Forgets the tracked line, e.g. after new text was loaded.
    void Reset();
    // Says for a line's end position whether the blanks before it stay (the line goes on in the text).
    void SetKeepsBlanksBefore(std::function<bool(long lineEnd)> keeps) { FKeepsBlanksBefore = std::move(keeps); }

private:
    void TextModified(int position, int modificationType);
    void CaretMoved(int line);
    void TrimLine(int line);
    void Track(int line);

    QsciScintilla& FEditor;
    std::function<bool(long lineEnd)> FKeepsBlanksBefore;
    bool FLineEdited = false;
    bool FTrimming = false;
};
