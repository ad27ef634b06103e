#pragma once

#include "usynhighlightermarkdown.h"

#include <QFont>
#include <Qsci/qscilexercustom.h>
#include <string>

// Styles the editor's text from TSynMarkdownSyn's tokens. Style n (0..8) is the scanner's attribute n; style
// n + MatchedBraceOffset is the same look in bold, used for the two brackets of a matched pair.
class TMarkdownLexer : public QsciLexerCustom {
    Q_OBJECT

public:
    static constexpr int MatchedBraceOffset = TSynMarkdownSyn::AttributeCount;

    TMarkdownLexer(const QFont& font, QObject* parent = nullptr);

    const char* language() const override;
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;
    QFont defaultFont(int style) const override;
    const char* wordCharacters() const override;
    void styleText(int start, int end) override;

    // Positions (-1 for none) whose bytes are styled with the bold twin of their style whenever styled.
    void SetMatchedBraces(int first, int second);

private:
    const TSynHighlighterAttributes* AttributeOfStyle(int style) const;
    void StyleLine(int line, const char* text, int from);
    void StyleRun(int from, int length, int style);

    TSynMarkdownSyn FScanner;
    QFont FFont;
    int FBraces[2] = {-1, -1};
    std::string FStyles; // one style byte per document byte of the range being styled
};
