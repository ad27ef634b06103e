#pragma once

#include <QObject>

class QsciScintilla;
class TMarkdownLexer;

// Shows both brackets of the pair at the caret in bold, keeping their colours: each is given the bold twin of
// the style it already has. The lexer is told the pair too, so that restyling a line keeps them bold.
class TBraceMatcher : public QObject {
    Q_OBJECT

public:
    TBraceMatcher(QsciScintilla& editor, TMarkdownLexer& lexer);

private:
    void Update();
    void Restyle(int position, bool bold);
    int BraceAtCaret() const;
    [[nodiscard]] int FindPartner(int brace) const;

    QsciScintilla& FEditor;
    TMarkdownLexer& FLexer;
    int FBraces[2] = {-1, -1};
};
