#pragma once

#include <Qsci/qsciscintilla.h>

#include <QMenu>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class TChangeBar;
class TDisplayBreaks;
class TTrailingBlankTrimmer;

// The entry editor of the main window: Markdown colouring, gutter with change bar, wrapping, bracket pairs in
// bold, trailing blanks dropped from edited lines. Text, change signal, enabled state and clipboard commands
// are QsciScintilla's own.
class TSourceEditor : public QsciScintilla {
    Q_OBJECT

public:
    explicit TSourceEditor(QWidget* parent = nullptr);

    // Texts above this size are shown unwrapped: Scintilla lays out every line of a wrapped text, at Qt text
    // layout speed (seconds for a few megabytes, and again on each change of width).
    static constexpr std::size_t LargeTextBytes = 1024 * 1024;

    // Shows new text as a fresh entry: no change marks and no undo back into the previous text.
    // (Through QString, a text is always shown whole and editable; SetUtf8Text cuts a text with a very long line.)
    void setText(const QString& text) override;
    // The wrap mode wanted for texts up to LargeTextBytes; larger texts are shown unwrapped.
    void setWrapMode(WrapMode mode) override;
    [[nodiscard]] WrapMode WantedWrapMode() const { return FWantedWrap; }

    // The same for UTF-8 text, which then needs no round trip through QString. A text with a line longer than
    // BrokenLineBytes is shown with breaks of the display's own (ucutdisplay.h), and stays editable; beyond
    // CutPieceBytes, with a line longer than LongLineBytes, it is shown cut into pieces and read-only, its first
    // piece at first.
    void SetUtf8Text(std::string_view text);

    // Whether the text is shown cut into pieces; the shown text then is the display's, never to be taken for
    // the entry's.
    [[nodiscard]] bool IsCut() const { return FPieceCount > 0; }
    // Whether the whole text is shown with breaks of the display's own; Utf8Text gives the text without them.
    [[nodiscard]] bool IsBroken() const;
    // Whether the text last given to SetUtf8Text has a line longer than LongLineBytes: too long for any of Qt's
    // text layouts (a preview, say) to lay out on the way.
    [[nodiscard]] bool HasGiantLine() const { return FGiantLine; }
    [[nodiscard]] std::size_t Piece() const { return FPiece; }
    [[nodiscard]] std::size_t PieceCount() const { return FPieceCount; }
    // Shows another piece of a cut text; text is the text last given to SetUtf8Text.
    void ShowPiece(std::string_view text, std::size_t piece);
    // Selects the bytes [start, end) of text, the text last given to SetUtf8Text, and scrolls them into view;
    // a cut text first shows the piece that holds start.
    void SelectUtf8Range(std::string_view text, std::size_t start, std::size_t end);
    // The text as the editor holds it, UTF-8, without a round trip through QString.
    [[nodiscard]] std::string Utf8Text() const;
    // The same into an existing string, whose buffer is reused when large enough.
    void CopyUtf8TextTo(std::string& text) const;
    // Whether the editor shows line breaks that are not in the text (a long line shown broken, or a piece of a
    // cut text): the shown bytes are then not the text's.
    [[nodiscard]] bool ShowsBreaks() const;
    // Where the byte at offset of Utf8Text() is shown.
    [[nodiscard]] long ShownPosition(std::size_t offset) const;
    // The selected text without the display's breaks.
    [[nodiscard]] QString SelectedTextWithoutBreaks() const;

    // Forgets every change mark, e.g. when another entry is shown.
    void ResetChangeBar();
    // Lines changed so far turn from "modified" to "saved"; call after the document was written.
    void MarkSaved();

    // The context menu for a document position (the one under the mouse, or the caret's for the keyboard):
    // the editor's own commands, with what the hook adds (spelling suggestions, say).
    using TContextMenuHook = std::function<void(QMenu& menu, int position)>;
    void SetContextMenuHook(TContextMenuHook hook) { FMenuHook = std::move(hook); }
    [[nodiscard]] QMenu* CreateContextMenu(int position);

signals:
    // The whole text was replaced (another entry shown) without a modification notice per change.
    void TextReplaced();
    // The text was shown cut, broken or as it is, or another piece of it.
    void CutChanged();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    [[nodiscard]] QMimeData* toMimeData(const QByteArray& text, bool rectangular) const override;

private:
    void Reset();
    // Ends the cut display, giving the editor back its own read-only state; whether it was cut.
    bool LeaveCut();
    // plainUtf8: whether text is valid UTF-8 without a NUL.
    void SetWholeUtf8Text(std::string_view text, bool plainUtf8);
    // Puts text in with the display's breaks (ucutdisplay.h), which FBreaks then follows.
    void InsertBroken(std::string_view text);
    // Inserts the text with wrapping off, then sets the wrap mode fitting its size.
    void SetTextUnwrapped(const std::function<void()>& insert);
    void ApplyWrapMode(WrapMode mode);
    [[nodiscard]] bool IsLarge() const;

    TDisplayBreaks* FBreaks;
    TChangeBar* FChangeBar;
    TTrailingBlankTrimmer* FTrimmer;
    WrapMode FWantedWrap = WrapNone;
    TContextMenuHook FMenuHook;
    std::size_t FPiece = 0;
    std::size_t FPieceCount = 0;
    bool FReadOnlyBeforeCut = false;
    bool FGiantLine = false;
};
