/*
 * Gives the editor whose class is named TSourceEditor an accessible that answers Qt's text and
 * editable-text queries in character offsets, turning them into Scintilla byte positions with
 * Offset and Position only when a query comes in. EditorAccessibleFactory, installed once for the
 * process, builds that accessible on Qt's request. InstallEditorAccessibility also turns each
 * caret move into a text-cursor event, sent only while assistive tools are active.
 */
#include "ueditoraccessible.h"

#include <QAccessibleWidget>
#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace {

// Must equal the editor's metaObject class name exactly, or the factory hands out nothing and Qt
// looks elsewhere.
constexpr const char* EditorClassName = "TSourceEditor";

class TEditorAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
public:
    explicit TEditorAccessible(QsciScintilla& editor)
        : QAccessibleWidget(&editor, QAccessible::EditableText), FEditor(editor) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // multiLine is always set; editable and readOnly both follow the editor's read-only flag, so
    // exactly one of them holds.
    QAccessible::State state() const override {
        QAccessible::State result = QAccessibleWidget::state();
        result.multiLine = true;
        result.editable = !FEditor.isReadOnly();
        result.readOnly = FEditor.isReadOnly();
        return result;
    }

    QString text(QAccessible::Text type) const override {
        return type == QAccessible::Value ? FEditor.text() : QAccessibleWidget::text(type);
    }

    // Text interface, in character offsets as QScintilla's own events give them.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        // Only selection 0 exists; any other index, or no selection, leaves both offsets at 0.
        if (selectionIndex != 0 || !FEditor.hasSelectedText())
            return;
        *startOffset = Offset(Sci(QsciScintillaBase::SCI_GETSELECTIONSTART));
        *endOffset = Offset(Sci(QsciScintillaBase::SCI_GETSELECTIONEND));
    }
    int selectionCount() const override { return FEditor.hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    // Collapses the selection onto the caret rather than moving the caret.
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0)
            Sci(QsciScintillaBase::SCI_SETEMPTYSELECTION, Sci(QsciScintillaBase::SCI_GETCURRENTPOS));
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0)
            Sci(QsciScintillaBase::SCI_SETSEL, Position(startOffset), Position(endOffset));
    }
    int cursorPosition() const override { return Offset(Sci(QsciScintillaBase::SCI_GETCURRENTPOS)); }
    void setCursorPosition(int position) override { Sci(QsciScintillaBase::SCI_GOTOPOS, Position(position)); }
    QString text(int startOffset, int endOffset) const override {
        return FEditor.text(static_cast<int>(Position(startOffset)), static_cast<int>(Position(endOffset)));
    }
    int characterCount() const override { return Offset(Sci(QsciScintillaBase::SCI_GETLENGTH)); }
    // The width is the gap to the next character's x, at least 1: at the text's end, or where the
    // next character wraps onto the next display line, that gap is zero or negative. The rectangle
    // is mapped to screen coordinates.
    QRect characterRect(int offset) const override {
        const long position = Position(offset);
        const long next = Sci(QsciScintillaBase::SCI_POSITIONAFTER, position);
        const long x = Sci(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, position);
        const long y = Sci(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, position);
        const long nextX = Sci(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, next);
        const long line = Sci(QsciScintillaBase::SCI_LINEFROMPOSITION, position);
        QRect rect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(std::max(1L, nextX - x)),
                   static_cast<int>(Sci(QsciScintillaBase::SCI_TEXTHEIGHT, line)));
        rect.moveTo(FEditor.viewport()->mapToGlobal(rect.topLeft()));
        return rect;
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = FEditor.viewport()->mapFromGlobal(point);
        const long position = Sci(QsciScintillaBase::SCI_POSITIONFROMPOINTCLOSE, local.x(), local.y());
        // POSITIONFROMPOINTCLOSE gives a negative position for a point not near any text; that
        // becomes -1.
        return position < 0 ? -1 : Offset(position);
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        // Scintilla's SCROLLRANGE takes the secondary position first and the primary second, so
        // the start is the one kept in view when the range does not fit.
        Sci(QsciScintillaBase::SCI_SCROLLRANGE, Position(endIndex), Position(startIndex));
    }
    // No text attributes are reported: an empty run at offset.
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return {};
    }

    // Editable text interface.
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, {}); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    // The length is passed along with the UTF-8 bytes, so the text's own length decides what is
    // inserted. deleteText and insertText come here with empty text or equal offsets.
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        if (FEditor.isReadOnly())
            return;
        Sci(QsciScintillaBase::SCI_SETTARGETRANGE, Position(startOffset), Position(endOffset));
        const QByteArray bytes = text.toUtf8();
        FEditor.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()),
                              bytes.constData());
    }

private:
    // Fills unused parameters with 0 and casts wParam to the unsigned type SendScintilla takes.
    long Sci(unsigned int message, long wParam = 0, long lParam = 0) const {
        return FEditor.SendScintilla(message, static_cast<unsigned long>(wParam), lParam);
    }
    // Byte position to character offset and back; both count from the start of the text.
    int Offset(long position) const {
        // Counts every character from position 0 up to position, so the cost grows with the
        // position; it is paid only when a tool asks.
        return static_cast<int>(Sci(QsciScintillaBase::SCI_COUNTCHARACTERS, 0, position));
    }
    long Position(int offset) const {
        // Example: in "aé b" (é is two bytes), offset 3 moves three characters from 0 to byte 4,
        // where b starts; offset 10 lies past the end and gives the length, 5.
        if (offset <= 0)
            return 0;
        const long length = Sci(QsciScintillaBase::SCI_GETLENGTH);
        const long position = Sci(QsciScintillaBase::SCI_POSITIONRELATIVE, 0, offset);
        // Scintilla answers 0 for an offset past the end.
        return position == 0 ? length : position;
    }

    QsciScintilla& FEditor;
};

QAccessibleInterface* EditorAccessibleFactory(const QString& className, QObject* object) {
    // Returning null for any other class leaves those objects to Qt's other factories.
    if (className != QLatin1String(EditorClassName) || object == nullptr)
        return nullptr;
    auto* editor = qobject_cast<QsciScintilla*>(object);
    return editor != nullptr ? new TEditorAccessible(*editor) : nullptr;
}

} // namespace

void InstallEditorAccessibility(QsciScintilla& editor) {
    // An editor of another class would get no accessible from the factory.
    Q_ASSERT(QLatin1String(editor.metaObject()->className()) == QLatin1String(EditorClassName));
    // The static runs the installation once, however many editors are set up.
    static const bool installed = [] {
        QAccessible::installFactory(EditorAccessibleFactory);
        return true;
    }();
    (void)installed;
    // The editor is the context, so the connection ends with it; the character count runs only
    // while accessibility is active.
    QObject::connect(&editor, &QsciScintilla::cursorPositionChanged, &editor, [&editor] {
        if (!QAccessible::isActive())
            return;
        const long position = editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
        const auto offset =
            static_cast<int>(editor.SendScintilla(QsciScintillaBase::SCI_COUNTCHARACTERS, 0UL, position));
        QAccessibleTextCursorEvent event(&editor, offset);
        QAccessible::updateAccessibility(&event);
    });
}
