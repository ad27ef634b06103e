// The line breaks an editor shows that are not in the text: a line too long for Scintilla to lay out while the
// user types is shown broken into short lines, and stays editable. The breaks follow every change, undo and redo
// included, so that the text is always the editor's bytes without them.
#pragma once

#include <QObject>

#include <cstddef>
#include <string>
#include <vector>

class QsciScintilla;

class TDisplayBreaks : public QObject {
    Q_OBJECT

public:
    // Follows the editor's notices before each change.
    explicit TDisplayBreaks(QsciScintilla& editor);

    // The breaks of a freshly shown text (positions of "\n" characters in the editor, ascending); the undo
    // history must be empty, or be emptied right after.
    void Start(std::vector<long> positions);
    // Back to a text shown as it is.
    void Clear();
    // Whether the shown text is one with breaks (even after its last break was deleted: an undo may bring it back).
    [[nodiscard]] bool Active() const { return FActive; }
    // Called when the editor's undo history was emptied.
    void ForgetHistory();
    [[nodiscard]] bool IsBreakAt(long position) const;
    [[nodiscard]] std::size_t Count() const { return FBreaks.size(); }

    // The text: the editor's bytes [from, to) without the breaks.
    void CopyText(std::string& text) const;
    [[nodiscard]] std::string TextOf(long from, long to) const;
    // Where the text's byte at offset is shown.
    [[nodiscard]] long DisplayPosition(std::size_t offset) const;

private:
    // One change of the editor's undo history: an undone deletion puts back the breaks it took away. Scintilla
    // keeps each insertion and deletion as an action of its own, also when it undoes them together.
    struct TAction {
        bool Deletion = false;
        std::vector<long> Offsets; // of the breaks a deletion took, from its position
    };

    void Modified(long position, int type, long length);
    void Inserted(long position, long length, int type);
    void Deleted(long position, long length, int type);
    // The action of a change done by the user (a new one), or undone or redone (an existing one); null when
    // the change is not in the history.
    TAction* Record(bool deletion, int type);

    QsciScintilla& FEditor;
    bool FActive = false;
    std::vector<long> FBreaks;
    std::vector<TAction> FHistory;
    std::size_t FDone = 0;
};
