#include "usourceeditor.h"

#include "ubracematcher.h"
#include "uchangebar.h"
#include "ucutdisplay.h"
#include "udisplaybreaks.h"
#include "ueditoraccessible.h"
#include "ueditorfont.h"
#include "ueditorgutter.h"
#include "ueditoroptions.h"
#include "umarkdownlexer.h"
#include "usmarttabs.h"
#include "utrailingblanks.h"

#include "core/uutf8text.h"
#include "crypto/usecrets.h"

#include <QAccessible>
#include <QContextMenuEvent>

#include <algorithm>
#include <cstring>

namespace {

// Turns modification notices and undo collection off for its lifetime.
class TQuietInsert {
public:
    explicit TQuietInsert(QsciScintilla& editor)
        : FEditor(editor), FMask(editor.SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK)) {
        FEditor.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0UL);
        FEditor.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL);
    }
    ~TQuietInsert() {
        FEditor.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1UL);
        FEditor.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, static_cast<unsigned long>(FMask));
    }
    TQuietInsert(const TQuietInsert&) = delete;
    TQuietInsert& operator=(const TQuietInsert&) = delete;

private:
    QsciScintilla& FEditor;
    long FMask;
};

} // namespace

TSourceEditor::TSourceEditor(QWidget* parent) : QsciScintilla(parent) {
    FBreaks = new TDisplayBreaks(*this);
    const QFont font = ChooseEditorFont();
    SetupEditingOptions(*this);
    // The lexer resets every style, so the gutter's colours and fonts are applied after it.
    auto* lexer = new TMarkdownLexer(font, this);
    setLexer(lexer);
    SetupEditorGutter(*this, font);
    FChangeBar = new TChangeBar(*this);
    FTrimmer = new TTrailingBlankTrimmer(*this);
    // Blanks before a break of the display are inside a line of the text, not at its end.
    FTrimmer->SetKeepsBlanksBefore([this](long lineEnd) { return FBreaks->IsBreakAt(lineEnd); });
    new TBraceMatcher(*this, *lexer);
    new TSmartTabs(*this);
    InstallEditorAccessibility(*this);
    ApplyWrapMode(FWantedWrap);
}

void TSourceEditor::SetUtf8Text(std::string_view text) {
    // Bytes that are not UTF-8 (or a NUL) are shown through QString, which replaces them: such a text is never
    // shown broken and editable, where its bytes would go back into the entry as they are.
    const bool plainUtf8 = IsValidUtf8(text) && text.find('\0') == std::string_view::npos;
    FGiantLine = HasLineLongerThan(text, LongLineBytes);
    if (FGiantLine && (text.size() > CutPieceBytes || !plainUtf8)) {
        if (!IsCut())
            FReadOnlyBeforeCut = isReadOnly();
        FPieceCount = CutPieceCount(text);
        FPiece = 0;
        // Its bytes go in as they are, whatever they are: read-only, the display never goes back into the text.
        SetTextUnwrapped([this, text] { InsertBroken(CutPiece(text, 0)); });
        setReadOnly(true);
        emit CutChanged();
        return;
    }
    const bool wasShownOtherwise = LeaveCut() || FBreaks->Active();
    if (plainUtf8 && (FGiantLine || HasLineLongerThan(text, BrokenLineBytes))) {
        SetTextUnwrapped([this, text] { InsertBroken(text); });
    } else {
        FBreaks->Clear();
        SetWholeUtf8Text(text, plainUtf8);
    }
    if (wasShownOtherwise || FBreaks->Active())
        emit CutChanged();
}

void TSourceEditor::SetWholeUtf8Text(std::string_view text, bool plainUtf8) {
    // Valid UTF-8 goes in as it is; anything else takes the way through QString, which replaces what is
    // not UTF-8 exactly as a text set from QString always did.
    if (!plainUtf8) {
        setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        return;
    }
    SetTextUnwrapped([this, text] {
        const bool readOnly = isReadOnly();
        setReadOnly(false);
        // What SCI_SETTEXT does, without the NUL-terminated copy it needs.
        SendScintilla(SCI_DELETERANGE, 0UL, SendScintilla(SCI_GETLENGTH));
        SendScintilla(SCI_SETEMPTYSELECTION, 0UL);
        SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(text.size()), text.data());
        setReadOnly(readOnly);
    });
}

void TSourceEditor::InsertBroken(std::string_view text) {
    const bool readOnly = isReadOnly();
    setReadOnly(false);
    SendScintilla(SCI_DELETERANGE, 0UL, SendScintilla(SCI_GETLENGTH));
    SendScintilla(SCI_SETEMPTYSELECTION, 0UL);
    // Room for the text and its breaks at once: appended in runs, the buffer would otherwise grow (and be
    // copied) again and again.
    SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(text.size() + text.size() / CutLineBytes + 16));
    // Gathered into batches: one call per display line would cost more than the text itself.
    constexpr std::size_t BatchBytes = 256 * 1024;
    TSecretString batch;
    batch.Reserve(BatchBytes + CutLineBytes + 2);
    long shown = 0;
    std::vector<long> breaks;
    breaks.reserve(text.size() / CutLineBytes + 1);
    const auto flush = [this, &batch] {
        SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(batch.Size()), batch.View().data());
        batch.Resize(0);
    };
    ForEachCutPart(text, [&](std::string_view part, bool isBreak) {
        if (isBreak)
            breaks.push_back(shown);
        shown += static_cast<long>(part.size());
        batch.Append(part);
        if (batch.Size() >= BatchBytes)
            flush();
    });
    flush();
    FBreaks->Start(std::move(breaks));
    setReadOnly(readOnly);
}

void TSourceEditor::ShowPiece(std::string_view text, std::size_t piece) {
    if (!IsCut() || piece >= FPieceCount || piece == FPiece)
        return;
    FPiece = piece;
    {
        const TQuietInsert quiet(*this);
        InsertBroken(CutPiece(text, piece));
    }
    Reset();
    // No textChanged: the text is the same, only another piece of it is shown.
    emit linesChanged();
    emit CutChanged();
}

void TSourceEditor::SelectUtf8Range(std::string_view text, std::size_t start, std::size_t end) {
    if (IsCut()) {
        std::size_t piece = 0;
        while (piece + 1 < FPieceCount && CutPieceStart(text, piece + 1) <= start)
            ++piece;
        ShowPiece(text, piece);
        const std::size_t pieceStart = CutPieceStart(text, piece);
        const std::string_view shown = CutPiece(text, piece);
        end = std::min(end, pieceStart + shown.size());
        start = CutDisplayOffset(shown, start - pieceStart);
        end = std::max(start, CutDisplayOffset(shown, end - pieceStart));
    } else if (FBreaks->Active()) {
        start = static_cast<std::size_t>(FBreaks->DisplayPosition(start));
        end = std::max(start, static_cast<std::size_t>(FBreaks->DisplayPosition(end)));
    }
    const auto length = static_cast<std::size_t>(SendScintilla(SCI_GETLENGTH));
    if (end > length || start > end)
        return;
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(start), static_cast<long>(end));
    SendScintilla(SCI_SCROLLCARET);
}

void TSourceEditor::setText(const QString& text) {
    const bool wasCut = LeaveCut() || FBreaks->Active();
    FBreaks->Clear();
    FGiantLine = false;
    SetTextUnwrapped([this, &text] { QsciScintilla::setText(text); });
    if (wasCut)
        emit CutChanged();
}

bool TSourceEditor::LeaveCut() {
    if (!IsCut())
        return false;
    FPieceCount = 0;
    FPiece = 0;
    setReadOnly(FReadOnlyBeforeCut);
    return true;
}

void TSourceEditor::SetTextUnwrapped(const std::function<void()>& insert) {
    // Text inserted into a wrapping view is measured for wrapping all at once, which takes seconds for a few
    // megabytes. Inserted unwrapped, the view wraps what is visible when painted and the rest in idle steps.
    ApplyWrapMode(WrapNone);
    {
        // A fresh entry needs no undo record of the old or the new text, and no modification notices: each
        // would copy the whole text (for the signal and for QScintilla's accessibility) and the change bar would
        // mark every line.
        const TQuietInsert quiet(*this);
        insert();
    }
    ApplyWrapMode(IsLarge() ? WrapNone : FWantedWrap);
    Reset();
    emit TextReplaced();
    emit textChanged();
    emit linesChanged();
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent event(this, 0, QString(), text());
        QAccessible::updateAccessibility(&event);
    }
}

void TSourceEditor::setWrapMode(WrapMode mode) {
    FWantedWrap = mode;
    if (!IsLarge())
        ApplyWrapMode(mode);
}

void TSourceEditor::ApplyWrapMode(WrapMode mode) {
    QsciScintilla::setWrapMode(mode);
    // QScintilla keeps only the caret line's layout when it does not wrap: every other line on the page was
    // measured again on every paint (a caret blink, a keystroke), at Qt text layout speed: 4 ms a paint for a
    // page of long lines. Wrapping keeps the whole document's, as QScintilla chose.
    if (mode == WrapNone)
        SendScintilla(SCI_SETLAYOUTCACHE, static_cast<unsigned long>(SC_CACHE_PAGE));
}

bool TSourceEditor::IsBroken() const {
    return FBreaks->Active() && !IsCut();
}

bool TSourceEditor::IsLarge() const {
    return static_cast<std::size_t>(SendScintilla(SCI_GETLENGTH)) - FBreaks->Count() > LargeTextBytes;
}

void TSourceEditor::Reset() {
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    FBreaks->ForgetHistory();
    FChangeBar->Reset();
    FTrimmer->Reset();
}

std::string TSourceEditor::Utf8Text() const {
    std::string text;
    CopyUtf8TextTo(text);
    return text;
}

void TSourceEditor::CopyUtf8TextTo(std::string& text) const {
    if (FBreaks->Active()) {
        FBreaks->CopyText(text);
        return;
    }
    // The two parts on either side of the buffer's gap, copied as they lie: SCI_GETTEXT would copy byte by byte
    // and SCI_GETCHARACTERPOINTER would move the gap away from where the typing is.
    const auto length = static_cast<unsigned long>(SendScintilla(SCI_GETLENGTH));
    const auto gap = static_cast<unsigned long>(SendScintilla(SCI_GETGAPPOSITION));
    text.resize(length);
    const auto copy = [&](unsigned long from, unsigned long count) {
        if (count == 0)
            return;
        const auto* part =
            reinterpret_cast<const char*>(SendScintilla(SCI_GETRANGEPOINTER, from, static_cast<long>(count)));
        std::memcpy(text.data() + from, part, count);
    };
    copy(0, gap);
    copy(gap, length - gap);
}

bool TSourceEditor::ShowsBreaks() const {
    return FBreaks->Active();
}

long TSourceEditor::ShownPosition(std::size_t offset) const {
    return FBreaks->Active() ? FBreaks->DisplayPosition(offset) : static_cast<long>(offset);
}

QString TSourceEditor::SelectedTextWithoutBreaks() const {
    if (!FBreaks->Active())
        return selectedText();
    const TSecretString text(FBreaks->TextOf(SendScintilla(SCI_GETSELECTIONSTART), SendScintilla(SCI_GETSELECTIONEND)));
    return QString::fromUtf8(text.View().data(), static_cast<qsizetype>(text.Size()));
}

void TSourceEditor::ResetChangeBar() {
    FChangeBar->Reset();
}

void TSourceEditor::MarkSaved() {
    FChangeBar->MarkSaved();
}

QMimeData* TSourceEditor::toMimeData(const QByteArray& text, bool rectangular) const {
    // A selection copied or dragged out of a text shown broken goes without the display's breaks.
    const long start = SendScintilla(SCI_GETSELECTIONSTART);
    const long end = SendScintilla(SCI_GETSELECTIONEND);
    if (!FBreaks->Active() || rectangular || end - start != text.size())
        return QsciScintilla::toMimeData(text, rectangular);
    const TSecretString plain(FBreaks->TextOf(start, end));
    return QsciScintilla::toMimeData(QByteArray::fromRawData(plain.View().data(), static_cast<qsizetype>(plain.Size())),
                                     false);
}

QMenu* TSourceEditor::CreateContextMenu(int position) {
    QMenu* menu = createStandardContextMenu();
    if (menu != nullptr && FMenuHook)
        FMenuHook(*menu, position);
    return menu;
}

void TSourceEditor::contextMenuEvent(QContextMenuEvent* event) {
    const QPoint point = viewport()->mapFromGlobal(event->globalPos());
    const long position = event->reason() == QContextMenuEvent::Mouse
                              ? SendScintilla(SCI_CHARPOSITIONFROMPOINTCLOSE, static_cast<unsigned long>(point.x()),
                                              static_cast<long>(point.y()))
                              : SendScintilla(SCI_GETCURRENTPOS);
    QMenu* menu = CreateContextMenu(static_cast<int>(position < 0 ? SendScintilla(SCI_GETCURRENTPOS) : position));
    if (menu == nullptr)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
