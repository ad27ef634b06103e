// The bar below the editor that finds and replaces inside the open entry: every match highlighted, their number
// shown, Replace and Replace All each one undo step. Escape closes it and gives the editor the focus back.
#pragma once

#include "tools/utextfinder.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;
class QsciScintilla;

class TFindBar : public QWidget {
    Q_OBJECT
public:
    TFindBar(QsciScintilla* editor, QWidget* parent);

    // Shows the bar with the editor's selection (one line of it) as the query; replace adds the second row.
    void OpenFind(bool replace);
    void FindNext();
    void FindPrevious();
    void ReplaceCurrent();
    void ReplaceAll();
    void CloseBar();
    // Closes the bar and empties both fields, overwriting what they held (the window is being locked).
    void Wipe();
    // Searches the editor's text again, e.g. after another entry was shown.
    void Refresh();
    void ApplyTranslations();
    [[nodiscard]] int MatchCount() const { return static_cast<int>(FMatches.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Every control has its field's name as object name, by which tests find it.
    QLineEdit* EditFind;
    QLineEdit* EditReplace;
    // Compact switches, as editors show them beside the field: "Aa", "W" and ".*" with their names as tooltips.
    QToolButton* CheckMatchCase;
    QToolButton* CheckWholeWord;
    QToolButton* CheckRegularExpression;
    QLabel* LabelCount;
    QPushButton* ButtonPrevious;
    QPushButton* ButtonNext;
    QPushButton* ButtonReplace;
    QPushButton* ButtonReplaceAll;
    QToolButton* ButtonClose;
    QsciScintilla* FEditor;
    TTextFinder FFinder;
    QString FText;               // the editor's text the matches were found in
    QList<TTextMatch> FMatches;  // in UTF-16 positions of FText
    QList<TTextMatch> FInEditor; // the same matches in the editor's UTF-8 byte positions
    QTimer* FRefreshTimer;       // typing in the editor searches again once it pauses
    QWidget* FReplaceRow;
    int FReplacedCount = -1; // shown instead of the match count right after Replace All

    void Highlight();
    void ShowCount();
    void Select(const TTextMatch& match);
    [[nodiscard]] qsizetype SelectedMatch() const; // index, or -1 when the selection is no match
    // The text searched, and the selection: the editor's, without the breaks a long line may be shown with, so
    // that a word split by one is found.
    [[nodiscard]] QString SearchedText() const;
    [[nodiscard]] QString SelectedText() const;
    // Byte ranges of the searched text as the editor shows them.
    [[nodiscard]] QList<TTextMatch> ShownRanges(QList<TTextMatch> ranges) const;
};
