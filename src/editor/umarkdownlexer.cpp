#include "umarkdownlexer.h"

#include "uscintillacall.h"

#include <Qsci/qsciscintilla.h>
#include <algorithm>
#include <string_view>

namespace {

constexpr int TextStyle = static_cast<int>(TMarkdownTokenKind::tkText);
// A line is scanned from its start every time a part of it is styled, after each keystroke in it too; beyond this
// a long line is plain text, so that typing in a line of megabytes does not scan them all for every key.
constexpr int MaxScannedLineBytes = 64 * 1024;

QColor ToQColor(const TSynColor& c) {
    return QColor(c.Red, c.Green, c.Blue);
}

} // namespace

TMarkdownLexer::TMarkdownLexer(const QFont& font, QObject* parent) : QsciLexerCustom(parent), FFont(font) {
    setDefaultFont(font);
    setDefaultColor(Qt::black);
    setDefaultPaper(Qt::white);
}

const char* TMarkdownLexer::language() const {
    static const std::string name(TSynMarkdownSyn::GetLanguageName());
    return name.c_str();
}

const TSynHighlighterAttributes* TMarkdownLexer::AttributeOfStyle(int style) const {
    if (style < 0 || style >= 2 * MatchedBraceOffset)
        return nullptr;
    return &FScanner.Attributes()[static_cast<std::size_t>(style % MatchedBraceOffset)];
}

QString TMarkdownLexer::description(int style) const {
    const TSynHighlighterAttributes* attribute = AttributeOfStyle(style);
    if (!attribute)
        return {};
    const QString name = QString::fromStdString(attribute->Name);
    return style < MatchedBraceOffset ? name : name + QStringLiteral(" (matched bracket)");
}

QColor TMarkdownLexer::defaultColor(int style) const {
    const TSynHighlighterAttributes* attribute = AttributeOfStyle(style);
    return attribute && attribute->Foreground ? ToQColor(*attribute->Foreground) : QsciLexer::defaultColor();
}

QColor TMarkdownLexer::defaultPaper(int style) const {
    const TSynHighlighterAttributes* attribute = AttributeOfStyle(style);
    return attribute && attribute->Background ? ToQColor(*attribute->Background) : QsciLexer::defaultPaper();
}

QFont TMarkdownLexer::defaultFont(int style) const {
    QFont font = FFont;
    if (const TSynHighlighterAttributes* attribute = AttributeOfStyle(style)) {
        font.setBold(attribute->Bold || style >= MatchedBraceOffset);
        font.setItalic(attribute->Italic);
    }
    return font;
}

const char* TMarkdownLexer::wordCharacters() const {
    static const std::string chars = [] {
        std::string result;
        const auto& set = TSynMarkdownSyn::GetIdentChars();
        for (std::size_t c = 1; c < set.size(); ++c)
            if (set.test(c))
                result.push_back(static_cast<char>(c));
        return result;
    }();
    return chars.c_str();
}

void TMarkdownLexer::SetMatchedBraces(int first, int second) {
    FBraces[0] = std::min(first, second);
    FBraces[1] = std::max(first, second);
}

void TMarkdownLexer::styleText(int start, int end) {
    QsciScintilla* ed = editor();
    if (!ed)
        return;
    // One contiguous, NUL-terminated view of the document for the whole call; styling does not move text.
    const char* text = static_cast<const char*>(ed->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    const int firstLine = static_cast<int>(SciCall(*ed, QsciScintillaBase::SCI_LINEFROMPOSITION, start));
    const int lastLine = static_cast<int>(SciCall(*ed, QsciScintillaBase::SCI_LINEFROMPOSITION, end));
    const int from = static_cast<int>(SciCall(*ed, QsciScintillaBase::SCI_POSITIONFROMLINE, firstLine));
    FStyles.clear();
    for (int line = firstLine; line <= lastLine; ++line)
        StyleLine(line, text, from);
    // Every style change makes the editor walk its whole layout cache, so the range goes in as one change.
    startStyling(from);
    ed->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, static_cast<unsigned long>(FStyles.size()), FStyles.data());
}

void TMarkdownLexer::StyleLine(int line, const char* text, int from) {
    QsciScintilla& ed = *editor();
    const int lineStart = static_cast<int>(SciCall(ed, QsciScintillaBase::SCI_POSITIONFROMLINE, line));
    const int contentEnd = static_cast<int>(SciCall(ed, QsciScintillaBase::SCI_GETLINEENDPOSITION, line));
    int lineEnd = static_cast<int>(SciCall(ed, QsciScintillaBase::SCI_POSITIONFROMLINE, line + 1));
    if (lineEnd < 0)
        lineEnd = static_cast<int>(SciCall(ed, QsciScintillaBase::SCI_GETLENGTH));
    const int scanEnd = std::min(contentEnd, lineStart + MaxScannedLineBytes);
    FScanner.SetLine(std::string_view(text + lineStart, static_cast<std::size_t>(scanEnd - lineStart)), line);
    int position = lineStart;
    for (; !FScanner.GetEol(); FScanner.Next()) {
        const int length = static_cast<int>(FScanner.GetTokenEx().size());
        StyleRun(from, length, FScanner.GetTokenKind());
        position += length;
    }
    // The line break, anything after a NUL byte the scanner stopped at and the rest of a long line are plain text.
    StyleRun(from, lineEnd - position, TextStyle);
}

// Appends a run to FStyles, which holds the styles from the document position `from` on.
void TMarkdownLexer::StyleRun(int from, int length, int style) {
    const int position = from + static_cast<int>(FStyles.size());
    FStyles.append(static_cast<std::size_t>(length), static_cast<char>(style));
    for (int brace : FBraces)
        if (brace >= position && brace < position + length)
            FStyles[static_cast<std::size_t>(brace - from)] = static_cast<char>(style + MatchedBraceOffset);
}
