/*
 * Builds the editor's left gutter from six margins: colour-filled symbol margins for marks, change
 * bar and a two-pixel separator, a line-number margin and a folding margin. The line-number width
 * is measured from the line count again each time linesChanged fires. Whether numbers are hidden
 * is kept as a dynamic property on the editor itself, so FitLineNumbers holds the width at 0
 * through later line changes.
 */
#include "ueditorgutter.h"

#include "ueditormargins.h"

#include <QApplication>
#include <QPalette>
#include <Qsci/qsciscintilla.h>
#include <algorithm>

namespace {

constexpr int MarksWidth = 24;
constexpr int ChangeBarWidth = 4;
constexpr int FoldingWidth = 10;
constexpr int MinimumDigits = 2;
constexpr int NumberPadding = 4;

const QColor Grey(128, 128, 128);

// Sets bits first through last inclusive: Modified..Saved gives 0b11, FirstMark..LastMark gives
// bits 3 to 24; last must stay below 31 for the shift.
int MarkerMask(int first, int last) {
    int mask = 0;
    for (int marker = first; marker <= last; ++marker)
        mask |= 1 << marker;
    return mask;
}

// Stored on each editor, so several editors keep their own setting without any state here.
constexpr char HiddenLineNumbers[] = "lockleafHiddenLineNumbers";

void FitLineNumbers(QsciScintilla& editor) {
    if (editor.property(HiddenLineNumbers).toBool()) {
        editor.setMarginWidth(EditorMargin::LineNumbers, 0);
        return;
    }
    // Example: 1234 lines give 4 digits, and "9999" is measured in the line-number style; 7 lines
    // still measure "99". NumberPadding is added to that width.
    const int digits = std::max(MinimumDigits, static_cast<int>(QString::number(editor.lines()).size()));
    const QByteArray widest(digits, '9');
    const long width =
        editor.SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH,
                             static_cast<uintptr_t>(QsciScintillaBase::STYLE_LINENUMBER), widest.constData());
    editor.setMarginWidth(EditorMargin::LineNumbers, static_cast<int>(width) + NumberPadding);
}

void SetColourMargin(QsciScintilla& editor, int margin, int width, const QColor& colour, int markerMask) {
    editor.setMarginType(margin, QsciScintilla::SymbolMarginColor);
    editor.setMarginBackgroundColor(margin, colour);
    editor.setMarginWidth(margin, width);
    editor.setMarginMarkerMask(margin, markerMask);
    // The margin does not take clicks as margin clicks.
    editor.setMarginSensitivity(margin, false);
}

} // namespace

void SetupEditorGutter(QsciScintilla& editor, const QFont& font) {
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    editor.setMargins(EditorMargin::Count);

    SetColourMargin(editor, EditorMargin::Marks, MarksWidth, buttonFace,
                    MarkerMask(EditorMarker::FirstMark, EditorMarker::LastMark));

    editor.setMarginType(EditorMargin::LineNumbers, QsciScintilla::NumberMargin);
    editor.setMarginLineNumbers(EditorMargin::LineNumbers, true);
    editor.setMarginMarkerMask(EditorMargin::LineNumbers, 0);
    editor.setMarginsBackgroundColor(buttonFace);
    editor.setMarginsForegroundColor(Qt::black);
    editor.setMarginsFont(font);

    SetColourMargin(editor, EditorMargin::ChangeBar, ChangeBarWidth, buttonFace,
                    MarkerMask(EditorMarker::Modified, EditorMarker::Saved));
    // A white pixel column then a grey one make the separator between change bar and folding.
    SetColourMargin(editor, EditorMargin::SeparatorGap, 1, Qt::white, 0);
    SetColourMargin(editor, EditorMargin::SeparatorLine, 1, Grey, 0);

    // The highlighter gives no fold levels, so this part stays empty; it is kept for the gutter's layout.
    editor.setFolding(QsciScintilla::BoxedTreeFoldStyle, EditorMargin::Folding);
    editor.setMarginWidth(EditorMargin::Folding, FoldingWidth);
    editor.setFoldMarginColors(Qt::white, Qt::white);

    FitLineNumbers(editor);
    // Keeps the margin fitted as lines are added or removed, while still respecting the hidden
    // flag.
    QObject::connect(&editor, &QsciScintilla::linesChanged, &editor, [&editor] { FitLineNumbers(editor); });
}

void ShowLineNumbers(QsciScintilla& editor, bool visible) {
    // Set before fitting, so this fit and every later one read the new setting.
    editor.setProperty(HiddenLineNumbers, !visible);
    FitLineNumbers(editor);
}
