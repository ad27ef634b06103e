#pragma once

#include <Qsci/qsciscintilla.h>

#include <QMenu>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class TChangeBar;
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
    void setText(const QString& text) override;
    // The wrap mode wanted for texts up to LargeTextBytes; larger texts are shown unwrapped.
    void setWrapMode(WrapMode mode) override;
    [[nodiscard]] WrapMode WantedWrapMode() const { return FWantedWrap; }

    // The same for UTF-8 text, which then needs no round trip through QString.
    void SetUtf8Text(std::string_view text);
    // The text as the editor holds it, UTF-8, without a round trip through QString.
    [[nodiscard]] std::string Utf8Text() const;
    // The same into an existing string, whose buffer is reused when large enough.
    void CopyUtf8TextTo(std::string& text) const;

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

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Reset();
    // Inserts the text with wrapping off, then sets the wrap mode fitting its size.
    void SetTextUnwrapped(const std::function<void()>& insert);
    [[nodiscard]] bool IsLarge() const;

    TChangeBar* FChangeBar;
    TTrailingBlankTrimmer* FTrimmer;
    WrapMode FWantedWrap = WrapNone;
    TContextMenuHook FMenuHook;
};
