#include "usourceeditor.h"

#include "ubracematcher.h"
#include "uchangebar.h"
#include "ueditorfont.h"
#include "ueditorgutter.h"
#include "ueditoroptions.h"
#include "umarkdownlexer.h"
#include "usmarttabs.h"
#include "utrailingblanks.h"

TSourceEditor::TSourceEditor(QWidget* parent) : QsciScintilla(parent) {
    const QFont font = ChooseEditorFont();
    SetupEditingOptions(*this);
    // The lexer resets every style, so the gutter's colours and fonts are applied after it.
    auto* lexer = new TMarkdownLexer(font, this);
    setLexer(lexer);
    SetupEditorGutter(*this, font);
    FChangeBar = new TChangeBar(*this);
    FTrimmer = new TTrailingBlankTrimmer(*this);
    new TBraceMatcher(*this, *lexer);
    new TSmartTabs(*this);
}

void TSourceEditor::setText(const QString& text) {
    QsciScintilla::setText(text);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    FChangeBar->Reset();
    FTrimmer->Reset();
}

void TSourceEditor::ResetChangeBar() {
    FChangeBar->Reset();
}

void TSourceEditor::MarkSaved() {
    FChangeBar->MarkSaved();
}
