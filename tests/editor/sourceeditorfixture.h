// A shown source editor, driven with keys as a user's arrive.
#pragma once

#include "qtapplicationenvironment.h"

#include "editor/ueditormargins.h"
#include "editor/usourceeditor.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

// Passes signed longs for positions and pointers, converting the first argument to the unsigned
// long that SendScintilla takes.
inline long Sci(const TSourceEditor& editor, unsigned int message, long wParam = 0, long lParam = 0) {
    return editor.SendScintilla(message, static_cast<unsigned long>(wParam), lParam);
}

class SourceEditor : public testing::Test {
protected:
    // Gives the editor a real size and shows it before any test body runs, so Scintilla lays out
    // lines and the viewport can take key events and be grabbed.
    SourceEditor() {
        FEditor.resize(640, 360);
        FEditor.show();
        Settle();
    }

    // Scintilla reports caret moves and styles text around painting, as it would for a user.
    void Settle() {
        FEditor.repaint();
        QApplication::processEvents();
    }

    void Type(const QString& text) {
        QTest::keyClicks(FEditor.viewport(), text);
        Settle();
    }

    void Key(Qt::Key key) {
        QTest::keyClick(FEditor.viewport(), key);
        Settle();
    }

    void MoveTo(int line, int index) {
        FEditor.setCursorPosition(line, index);
        Settle();
    }

    // Loops rather than chopping once so that a CR LF ending, and any run of CR or LF at the end,
    // is removed whole.
    QString Line(int line) const {
        QString text = FEditor.text(line);
        while (text.endsWith('\n') || text.endsWith('\r'))
            text.chop(1);
        return text;
    }

    int StyleAt(long position) const {
        return static_cast<int>(Sci(FEditor, QsciScintillaBase::SCI_GETSTYLEAT, position));
    }

    int Markers(int line) const { return FEditor.markersAtLine(line); }

    // Samples the middle of the change bar beside a line. x adds the marks and line-number margin
    // widths, taken to lie left of it, to half the change bar's width. y is the line's top, from
    // its first position, plus half the line height. It grabs the viewport, so it needs the editor
    // shown and settled.
    QColor ChangeBarPixel(int line) {
        const int x = FEditor.marginWidth(EditorMargin::Marks) + FEditor.marginWidth(EditorMargin::LineNumbers) +
                      FEditor.marginWidth(EditorMargin::ChangeBar) / 2;
        const long lineHeight = Sci(FEditor, QsciScintillaBase::SCI_TEXTHEIGHT, line);
        const long y = Sci(FEditor, QsciScintillaBase::SCI_POINTYFROMPOSITION, 0,
                           Sci(FEditor, QsciScintillaBase::SCI_POSITIONFROMLINE, line)) +
                       lineHeight / 2;
        return FEditor.viewport()->grab().toImage().pixelColor(x, static_cast<int>(y));
    }

    TSourceEditor FEditor;
};
