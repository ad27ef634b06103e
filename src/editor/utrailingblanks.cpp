/*
 * Trims the blanks from the end of a line the user edited once the caret moves to another line.
 * The line is tracked by an invisible editor marker, so the mark moves with its line when text
 * above it is inserted or removed. An insertion or deletion on the marked line sets FLineEdited. A
 * caret move to another line trims the marked line if it was edited, then marks the new line.
 * FTrimming is set while a trim is applied, so the trim's own deletion is never counted as an edit
 * or a move.
 */
#include "utrailingblanks.h"

#include "ueditormargins.h"
#include "uscintillacall.h"

#include <Qsci/qsciscintilla.h>

namespace {

// The bit of the caret-line marker in the masks that markersAtLine returns and markerFindNext
// searches for.
constexpr int CaretLineMask = 1 << EditorMarker::CaretLine;

} // namespace

TTrailingBlankTrimmer::TTrailingBlankTrimmer(QsciScintilla& editor) : QObject(&editor), FEditor(editor) {
    // Declared Invisible so that it shows no symbol in any margin.
    FEditor.markerDefine(QsciScintilla::Invisible, EditorMarker::CaretLine);
    connect(&FEditor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int modificationType, const char*, int, int, int, int, int, int, int) {
                TextModified(position, modificationType);
            });
    connect(&FEditor, &QsciScintilla::cursorPositionChanged, this, [this](int line, int) { CaretMoved(line); });
    Reset();
}

void TTrailingBlankTrimmer::Reset() {
    int line = 0;
    int index = 0;
    FEditor.getCursorPosition(&line, &index);
    Track(line);
}

// Only edits of the tracked line count: an undo elsewhere that brings blanks back must not trim them again.
void TTrailingBlankTrimmer::TextModified(int position, int modificationType) {
    // Ignores the trim's own deletion and any notification that neither inserts nor deletes text,
    // such as a marker change.
    if (FTrimming ||
        !(modificationType & (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT)))
        return;
    const int line = static_cast<int>(SciCall(FEditor, QsciScintillaBase::SCI_LINEFROMPOSITION, position));
    if (FEditor.markersAtLine(line) & CaretLineMask)
        FLineEdited = true;
}

void TTrailingBlankTrimmer::CaretMoved(int line) {
    if (FTrimming)
        return;
    const int tracked = FEditor.markerFindNext(0, CaretLineMask);
    // A move within the tracked line keeps FLineEdited as it is, so the trim still happens when
    // the caret leaves the line later.
    if (tracked == line)
        return;
    if (tracked >= 0 && FLineEdited)
        TrimLine(tracked);
    Track(line);
}

void TTrailingBlankTrimmer::Track(int line) {
    FEditor.markerDeleteAll(EditorMarker::CaretLine);
    FEditor.markerAdd(line, EditorMarker::CaretLine);
    FLineEdited = false;
}

void TTrailingBlankTrimmer::TrimLine(int line) {
    const long start = SciCall(FEditor, QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const long end = SciCall(FEditor, QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
    // The callback may keep the blanks, for example where the line goes on in the text.
    if (FKeepsBlanksBefore && FKeepsBlanksBefore(end))
        return;
    long trimFrom = end;
    // Walks back from the line end over spaces and tabs, never past the line start: for "abc  \t"
    // with start 0 and end 6, trimFrom stops at 3.
    while (trimFrom > start) {
        const char c = static_cast<char>(SciCall(FEditor, QsciScintillaBase::SCI_GETCHARAT, trimFrom - 1));
        if (c != ' ' && c != '\t')
            break;
        --trimFrom;
    }
    if (trimFrom == end)
        return;
    FTrimming = true;
    SciCall(FEditor, QsciScintillaBase::SCI_SETTARGETSTART, trimFrom);
    SciCall(FEditor, QsciScintillaBase::SCI_SETTARGETEND, end);
    // With length 0 and empty text the target range is replaced by nothing, so the blanks are
    // deleted.
    FEditor.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<uintptr_t>(0), "");
    FTrimming = false;
}
