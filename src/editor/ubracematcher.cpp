#include "ubracematcher.h"

#include "umarkdownlexer.h"
#include "uscintillacall.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

bool IsBrace(long c) {
    return c != 0 && std::strchr("()[]{}", static_cast<int>(c)) != nullptr;
}

char Partner(char brace) {
    switch (brace) {
    case '(':
        return ')';
    case ')':
        return '(';
    case '[':
        return ']';
    case ']':
        return '[';
    case '{':
        return '}';
    default:
        return '{';
    }
}

// How far a partner is looked for. Scintilla's own search runs to the end of the text, on every caret move: 50 ms
// for the bracket that opens a JSON document of 5 MiB.
constexpr long SearchBytes = 64 * 1024;

} // namespace

TBraceMatcher::TBraceMatcher(QsciScintilla& editor, TMarkdownLexer& lexer)
    : QObject(&editor), FEditor(editor), FLexer(lexer) {
    FEditor.setBraceMatching(QsciScintilla::NoBraceMatch);
    connect(&FEditor, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { Update(); });
}

int TBraceMatcher::BraceAtCaret() const {
    const long caret = SciCall(FEditor, QsciScintillaBase::SCI_GETCURRENTPOS);
    if (IsBrace(SciCall(FEditor, QsciScintillaBase::SCI_GETCHARAT, caret)))
        return static_cast<int>(caret);
    if (caret > 0 && IsBrace(SciCall(FEditor, QsciScintillaBase::SCI_GETCHARAT, caret - 1)))
        return static_cast<int>(caret - 1);
    return -1;
}

void TBraceMatcher::Update() {
    for (int& brace : FBraces) {
        Restyle(brace, false);
        brace = -1;
    }
    const int brace = BraceAtCaret();
    const int match = brace < 0 ? -1 : FindPartner(brace);
    if (match >= 0) {
        FBraces[0] = brace;
        FBraces[1] = match;
        Restyle(brace, true);
        Restyle(match, true);
    }
    FLexer.SetMatchedBraces(FBraces[0], FBraces[1]);
}

// Sets one byte's style by hand, then puts the lexer's styling mark back where it was, so the lexer neither
// skips text it has not styled yet nor restyles what it already has. Text not styled yet is left to the lexer.
void TBraceMatcher::Restyle(int position, bool bold) {
    const long endStyled = SciCall(FEditor, QsciScintillaBase::SCI_GETENDSTYLED);
    if (position < 0 || position >= endStyled)
        return;
    const long style = SciCall(FEditor, QsciScintillaBase::SCI_GETSTYLEAT, position);
    const bool isBold = style >= TMarkdownLexer::MatchedBraceOffset;
    if (isBold == bold || style >= 2 * TMarkdownLexer::MatchedBraceOffset)
        return;
    SciCall(FEditor, QsciScintillaBase::SCI_STARTSTYLING, position);
    SciCall(FEditor, QsciScintillaBase::SCI_SETSTYLING, 1,
            bold ? style + TMarkdownLexer::MatchedBraceOffset : style - TMarkdownLexer::MatchedBraceOffset);
    SciCall(FEditor, QsciScintillaBase::SCI_STARTSTYLING, endStyled);
}

// As Scintilla pairs brackets (only those of the bracket's own style count, and any in text not styled yet), but
// within SearchBytes of it.
int TBraceMatcher::FindPartner(int brace) const {
    const long length = SciCall(FEditor, QsciScintillaBase::SCI_GETLENGTH);
    const long endStyled = SciCall(FEditor, QsciScintillaBase::SCI_GETENDSTYLED);
    const auto open = static_cast<char>(SciCall(FEditor, QsciScintillaBase::SCI_GETCHARAT, brace));
    const bool forward = open == '(' || open == '[' || open == '{';
    const long from = forward ? brace : std::max(0L, brace - SearchBytes);
    const long to = forward ? std::min(length, brace + 1 + SearchBytes) : brace + 1;
    // Each character followed by its style.
    std::vector<char> styled(static_cast<std::size_t>(2 * (to - from) + 2));
    FEditor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEDTEXT, from, to, styled.data());
    const auto charAt = [&](long position) { return styled[static_cast<std::size_t>(2 * (position - from))]; };
    const auto styleAt = [&](long position) { return styled[static_cast<std::size_t>(2 * (position - from) + 1)]; };
    const char close = Partner(open);
    const char braceStyle = styleAt(brace);
    int depth = 1;
    for (long at = forward ? brace + 1 : brace - 1; at >= from && at < to; at += forward ? 1 : -1) {
        if (at > endStyled || styleAt(at) == braceStyle) {
            if (charAt(at) == open)
                ++depth;
            else if (charAt(at) == close && --depth == 0)
                return static_cast<int>(at);
        }
    }
    return -1;
}
