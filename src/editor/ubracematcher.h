#pragma once

#include <QObject>

#include <functional>

class QsciScintilla;
class TMarkdownLexer;

// Shows both brackets of the pair at the caret in bold, keeping their colours: each is given the bold twin of
// the style it already has. The lexer is told the pair too, so that restyling a line keeps them bold.
class TBraceMatcher : public QObject {
    Q_OBJECT

public:
    // wanted says whether pairs are looked for at all: the search for a partner may run through the whole text,
    // megabytes for the bracket that opens a one-line JSON document.
    TBraceMatcher(QsciScintilla& editor, TMarkdownLexer& lexer, std::function<bool()> wanted);

private:
    void Update();
    void Restyle(int position, bool bold);
    int BraceAtCaret() const;

    QsciScintilla& FEditor;
    TMarkdownLexer& FLexer;
    std::function<bool()> FWanted;
    int FBraces[2] = {-1, -1};
};
