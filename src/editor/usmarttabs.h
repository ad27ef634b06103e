#pragma once

#include <QObject>

class QsciScintilla;

// The Tab key lines the caret up under the start of the next word of the nearest non-empty line above; where
// that line offers none, the editor's plain tab (spaces to the next tab stop) applies.
class TSmartTabs : public QObject {
    Q_OBJECT

public:
    explicit TSmartTabs(QsciScintilla& editor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int NextWordColumn() const;

    QsciScintilla& FEditor;
};
