#pragma once

#include <QObject>

class QsciScintilla;

// Marks every line touched since the entry was shown (yellow); after a save those lines turn green, and turn
// yellow again when edited once more.
class TChangeBar : public QObject {
    Q_OBJECT

public:
    explicit TChangeBar(QsciScintilla& editor);

    void Reset();
    void MarkSaved();

private:
    void TextModified(int position, int modificationType, int linesAdded);

    QsciScintilla& FEditor;
};
