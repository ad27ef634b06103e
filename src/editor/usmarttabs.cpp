/*
 * Makes a plain Tab press insert spaces up to where the next word starts on the nearest non-empty
 * line above the caret. Installed as the editor's event filter and parented to it, it consumes the
 * key only when NextWordColumn finds a column; on -1 the editor handles Tab itself.
 */
#include "usmarttabs.h"

#include "uscintillacall.h"

#include <QKeyEvent>
#include <Qsci/qsciscintilla.h>

namespace {

bool IsBlank(long c) {
    return c == ' ' || c == '\t';
}

} // namespace

TSmartTabs::TSmartTabs(QsciScintilla& editor) : QObject(&editor), FEditor(editor) {
    FEditor.installEventFilter(this);
}

bool TSmartTabs::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &FEditor || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Tab || key->modifiers() != Qt::NoModifier || FEditor.isReadOnly() ||
        FEditor.hasSelectedText())
        return false;
    const int target = NextWordColumn();
    if (target < 0)
        return false;
    const long caret = SciCall(FEditor, QsciScintillaBase::SCI_GETCURRENTPOS);
    const long column = SciCall(FEditor, QsciScintillaBase::SCI_GETCOLUMN, caret);
    const QByteArray spaces(static_cast<int>(target - column), ' ');
    FEditor.SendScintilla(QsciScintillaBase::SCI_REPLACESEL, spaces.constData());
    return true;
}

int TSmartTabs::NextWordColumn() const {
    const long caret = SciCall(FEditor, QsciScintillaBase::SCI_GETCURRENTPOS);
    const long column = SciCall(FEditor, QsciScintillaBase::SCI_GETCOLUMN, caret);
    // Lines whose start equals their end are skipped; a line of blanks only is kept and then
    // yields -1.
    long line = SciCall(FEditor, QsciScintillaBase::SCI_LINEFROMPOSITION, caret) - 1;
    while (line >= 0 && SciCall(FEditor, QsciScintillaBase::SCI_POSITIONFROMLINE, line) ==
                            SciCall(FEditor, QsciScintillaBase::SCI_GETLINEENDPOSITION, line))
        --line;
    if (line < 0)
        return -1;
    const long end = SciCall(FEditor, QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
    long position = SciCall(FEditor, QsciScintillaBase::SCI_FINDCOLUMN, line, column);
    // FINDCOLUMN stops at the end of a shorter line, which then has nothing under the caret to
    // align with.
    if (SciCall(FEditor, QsciScintillaBase::SCI_GETCOLUMN, position) < column)
        return -1;
    // Example: under "foo bar" from column 1, this skips "oo" and the blank and returns column 4.
    while (position < end && !IsBlank(SciCall(FEditor, QsciScintillaBase::SCI_GETCHARAT, position)))
        ++position;
    while (position < end && IsBlank(SciCall(FEditor, QsciScintillaBase::SCI_GETCHARAT, position)))
        ++position;
    if (position >= end)
        return -1;
    return static_cast<int>(SciCall(FEditor, QsciScintillaBase::SCI_GETCOLUMN, position));
}
