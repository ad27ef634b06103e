/*
 * Keeps two line markers in the editor's margin in step with edits. Each text insertion or
 * deletion that Scintilla reports puts the modified marker on the lines it touches and takes the
 * saved marker off them. MarkSaved turns every modified marker into a saved one, and Reset removes
 * both kinds.
 */
#include "uchangebar.h"

#include "ueditormargins.h"
#include "uscintillacall.h"

#include <Qsci/qsciscintilla.h>

namespace {

// Each colour is used for both the fill and the outline, so a marked line shows as one solid bar.
const QColor ModifiedColour(252, 233, 0);
const QColor SavedColour(0, 128, 0);

} // namespace

TChangeBar::TChangeBar(QsciScintilla& editor) : QObject(&editor), FEditor(editor) {
    for (auto [marker, colour] :
         {std::pair{EditorMarker::Modified, ModifiedColour}, {EditorMarker::Saved, SavedColour}}) {
        FEditor.markerDefine(QsciScintilla::FullRectangle, marker);
        FEditor.setMarkerBackgroundColor(colour, marker);
        FEditor.setMarkerForegroundColor(colour, marker);
    }
    connect(&FEditor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int modificationType, const char*, int, int linesAdded, int, int, int, int, int) {
                TextModified(position, modificationType, linesAdded);
            });
}

void TChangeBar::Reset() {
    FEditor.markerDeleteAll(EditorMarker::Modified);
    FEditor.markerDeleteAll(EditorMarker::Saved);
}

// Steps through the lines carrying the modified marker with markerFindNext, resuming one line past
// each hit until it returns -1.
void TChangeBar::MarkSaved() {
    const int modifiedMask = 1 << EditorMarker::Modified;
    for (int line = FEditor.markerFindNext(0, modifiedMask); line >= 0;
         line = FEditor.markerFindNext(line + 1, modifiedMask)) {
        FEditor.markerDelete(line, EditorMarker::Modified);
        FEditor.markerAdd(line, EditorMarker::Saved);
    }
}

void TChangeBar::TextModified(int position, int modificationType, int linesAdded) {
    // Only insertions and deletions count; style changes and the other notifications are ignored.
    if (!(modificationType & (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT)))
        return;
    const int first = static_cast<int>(SciCall(FEditor, QsciScintillaBase::SCI_LINEFROMPOSITION, position));
    const int last = first + std::max(0, linesAdded);
    for (int line = first; line <= last; ++line) {
        FEditor.markerDelete(line, EditorMarker::Saved);
        // This check keeps repeated edits on one line from adding the modified marker again.
        if (!(FEditor.markersAtLine(line) & (1 << EditorMarker::Modified)))
            FEditor.markerAdd(line, EditorMarker::Modified);
    }
}
