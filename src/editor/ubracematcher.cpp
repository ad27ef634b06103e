#include "ubracematcher.h"

#include "umarkdownlexer.h"
#include "uscintillacall.h"

#include <Qsci/qsciscintilla.h>
#include <cstring>

namespace {

bool IsBrace(long c) {
    return c != 0 && std::strchr("()[]{}", static_cast<int>(c)) != nullptr;
}

} // namespace

TBraceMatcher::TBraceMatcher(QsciScintilla& editor, TMarkdownLexer& lexer, std::function<bool()> wanted)
    : QObject(&editor), FEditor(editor), FLexer(lexer), FWanted(std::move(wanted)) {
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
    const int brace = FWanted() ? BraceAtCaret() : -1;
    const int match = brace < 0 ? -1 : static_cast<int>(SciCall(FEditor, QsciScintillaBase::SCI_BRACEMATCH, brace));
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
