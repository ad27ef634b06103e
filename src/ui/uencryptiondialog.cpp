#include "ui/uencryptiondialog.h"

#include "core/ufileio.h"
#include "core/ufreedmemorywipe.h"
#include "core/uutf8text.h"
#include "crypto/ulockleafcrypto.h"
#include "crypto/usecrets.h"
#include "editor/ueditorfont.h"
#include "settings/umessages.h"
#include "ui/uactiontable.h"
#include "ui/udialogseam.h"
#include "ui/uhintonlytooltips.h"
#include "ui/uimages.h"
#include "ui/utextspelling.h"
#include "ui/utr.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolBar>

namespace {

// Patterns in a filter are separated by blanks, not commas; "*.*" matches every file only on Windows.
#ifdef Q_OS_WIN
const char* const OpenFilter = "Text files (*.txt *.etf);;All Files (*.*)";
const char* const SaveFilter = "Text files (*.txt);;All Files (*.*)";
#else
const char* const OpenFilter = "Text files (*.txt *.etf);;All Files (*)";
const char* const SaveFilter = "Text files (*.txt);;All Files (*)";
#endif

// The texts of Encrypt and Decrypt count as empty when only blanks and control characters are left.
bool IsBlankText(const QString& text) {
    for (QChar c : text)
        if (c.unicode() > 32)
            return false;
    return true;
}

// toPlainText() would turn no-break spaces into blanks; the text must come back exactly as it was typed.
QString TextOf(const QPlainTextEdit* editor) {
    QString text;
    for (QTextBlock block = editor->document()->begin(); block.isValid(); block = block.next()) {
        if (block != editor->document()->begin())
            text += QLatin1Char('\n');
        text += block.text();
    }
    return text;
}

// A chosen name keeps ".txt" in any letter case; everything else gets ".txt" appended.
QString WithTxtExtension(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && name.mid(dot).toLower() == QLatin1String(".txt"))
        return path;
    return path + QStringLiteral(".txt");
}

} // namespace

TEncryptionForm::TEncryptionForm(QWidget* owner) : QMainWindow(owner), FEditor(new QPlainTextEdit(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    WipeFreedHeapBlocks();
    // The main window alone decides when the program ends; open text windows go with it.
    setAttribute(Qt::WA_QuitOnClose, false);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QObject::deleteLater);

    FEditor->setObjectName(QStringLiteral("FEditor"));
    QFont font(QStringLiteral("Consolas"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    // Judged by its glyphs, as the notebook's editor judges: some monospaced fonts do not say they are.
    if (!HasEvenGlyphWidths(font))
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    FEditor->setFont(font);
    FEditor->setLineWrapMode(QPlainTextEdit::NoWrap);
    FEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FEditor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setCentralWidget(FEditor);
    connect(FEditor, &QPlainTextEdit::textChanged, this, &TEncryptionForm::FEditorChange);
    FEditor->installEventFilter(this);
    // The mouse's context menu comes to the viewport, the keyboard's to the editor.
    FEditor->viewport()->installEventFilter(this);
    FSpelling = new TTextSpelling(*FEditor);
    FSpelling->setObjectName(QStringLiteral("FSpelling"));

    BuildActions();
    BuildMenusAndToolBar();
    ApplyTranslations();
    UpdateTitle();

    const int chrome = menuBar()->sizeHint().height();
    setFixedSize(926, 551 + chrome);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

std::span<const TActionRow<TEncryptionForm>> TEncryptionForm::ActionTable() {
    using W = TEncryptionForm;
    // One row per action reads better than the formatter's one field per line.
    // clang-format off
    static const TActionRow<W> rows[] = {
        {&W::ActionNew, "ActionNew", "encryption.menu.file.new", "encryption.tooltip.new",
         {Keys("Ctrl+N")}, ImgNew, &W::ActionNewExecute},
        {&W::ActionOpen, "ActionOpen", "encryption.menu.file.open", "encryption.tooltip.open",
         {Keys("Ctrl+O")}, ImgOpen, &W::ActionOpenExecute},
        {&W::ActionSave, "ActionSave", "encryption.menu.file.save", "encryption.tooltip.save",
         {Keys("Ctrl+S")}, ImgSave, &W::ActionSaveExecute},
        {&W::ActionSaveAs, "ActionSaveAs", "encryption.menu.file.saveas", nullptr,
         {}, NoActionImage, &W::ActionSaveAsExecute},
        {&W::ActionUndo, "ActionUndo", "encryption.menu.edit.undo", nullptr,
         {QKeySequence::Undo}, ImgUndo, &W::ActionUndoExecute},
        {&W::ActionRedo, "ActionRedo", "encryption.menu.edit.redo", nullptr,
         {Keys("Ctrl+Y"), Keys("Ctrl+Shift+Z")}, ImgRedo, &W::ActionRedoExecute},
        {&W::ActionCut, "ActionCut", "encryption.menu.edit.cut", "encryption.tooltip.cut",
         {Keys("Ctrl+X")}, ImgCut, &W::ActionCutExecute},
        {&W::ActionCopy, "ActionCopy", "encryption.menu.edit.copy", "encryption.tooltip.copy",
         {Keys("Ctrl+C")}, ImgCopy, &W::ActionCopyExecute},
        {&W::ActionPaste, "ActionPaste", "encryption.menu.edit.paste", "encryption.tooltip.paste",
         {Keys("Ctrl+V")}, ImgPaste, &W::ActionPasteExecute},
        {&W::ActionEncrypt, "ActionEncrypt", "encryption.menu.encryption.encrypt", "encryption.tooltip.encrypt",
         {}, ImgTextEncryption, &W::ActionEncryptExecute},
        {&W::ActionDecrypt, "ActionDecrypt", "encryption.menu.encryption.decrypt", nullptr,
         {}, ImgDecrypt, &W::ActionDecryptExecute},
        {&W::ActionExit, "ActionExit", "encryption.menu.file.exit", "encryption.tooltip.exit",
         {}, ImgExit, &W::ActionExitExecute},
    };
    // clang-format on
    return rows;
}

void TEncryptionForm::BuildActions() {
    CreateTableActions(this, ActionTable());
    // Undo and Redo are offered only when there is a step to take, as the editor itself knows.
    ActionUndo->setEnabled(false);
    ActionRedo->setEnabled(false);
    connect(FEditor, &QPlainTextEdit::undoAvailable, ActionUndo, &QAction::setEnabled);
    connect(FEditor, &QPlainTextEdit::redoAvailable, ActionRedo, &QAction::setEnabled);
}

void TEncryptionForm::BuildMenusAndToolBar() {
    MenuFile = menuBar()->addMenu(QStringLiteral("File"));
    MenuFile->setObjectName(QStringLiteral("MenuFile"));
    MenuFile->addActions({ActionNew, ActionOpen, ActionSave, ActionSaveAs});
    MenuFile->addSeparator();
    MenuFile->addAction(ActionExit);
    MenuEdit = menuBar()->addMenu(QStringLiteral("Edit"));
    MenuEdit->setObjectName(QStringLiteral("MenuEdit"));
    MenuEdit->addActions({ActionUndo, ActionRedo});
    MenuEdit->addSeparator();
    MenuEdit->addActions({ActionCut, ActionCopy, ActionPaste});
    MenuEncryption = menuBar()->addMenu(QStringLiteral("Encryption"));
    MenuEncryption->setObjectName(QStringLiteral("MenuEncryption"));
    MenuEncryption->addActions({ActionEncrypt, ActionDecrypt});

    FToolBar = addToolBar(QStringLiteral("FToolBar"));
    FToolBar->setObjectName(QStringLiteral("FToolBar"));
    FToolBar->setMovable(false);
    FToolBar->setFloatable(false);
    FToolBar->setIconSize(QSize(16, 16));
    FToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    FToolBar->setFixedHeight(42);
    FToolBar->addActions({ActionNew, ActionOpen, ActionSave});
    FToolBar->addSeparator();
    FToolBar->addActions({ActionCut, ActionCopy, ActionPaste});
    FToolBar->addSeparator();
    FToolBar->addActions({ActionEncrypt, ActionDecrypt});
    FToolBar->addSeparator();
    FToolBar->addAction(ActionExit);
    ShowOnlyHintsAsToolTips(FToolBar);
}

bool TEncryptionForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ContextMenu && (watched == FEditor || watched == FEditor->viewport())) {
        ShowContextMenu(*static_cast<QContextMenuEvent*>(event), watched != FEditor);
        return true;
    }
    // Shift+Enter would put a line separator (U+2028) into the text where the user sees a line break.
    if (watched == FEditor && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ShiftModifier) &&
            !FEditor->isReadOnly()) {
            FEditor->textCursor().insertText(QStringLiteral("\n"));
            FEditor->ensureCursorVisible();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TEncryptionForm::ShowContextMenu(const QContextMenuEvent& event, bool inViewport) {
    const int position = event.reason() == QContextMenuEvent::Mouse && inViewport
                             ? FEditor->cursorForPosition(event.pos()).position()
                             : FEditor->textCursor().position();
    QMenu* menu = FEditor->createStandardContextMenu();
    FSpelling->FillContextMenu(*menu, position);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event.globalPos());
}

void TEncryptionForm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FSpelling->ApplySettings();
    QMainWindow::changeEvent(event);
}

void TEncryptionForm::ApplyTranslations() {
    MenuFile->setTitle(Tr("encryption.menu.file"));
    MenuEdit->setTitle(Tr("encryption.menu.edit"));
    MenuEncryption->setTitle(Tr("encryption.menu.encryption"));
    ApplyTableTexts(this, ActionTable());
}

void TEncryptionForm::UpdateTitle() {
    QString title = Tr("encryption.title");
    if (!FFileName.isEmpty())
        title += QStringLiteral(" - ") + QFileInfo(FFileName).fileName();
    // An empty window without a file holds nothing that could be lost.
    if (!FSaved && (!FEditor->document()->isEmpty() || !FFileName.isEmpty()))
        title += QStringLiteral(" *");
    setWindowTitle(title);
}

// Typing, cutting and pasting make the text differ from its file; the first character typed into an empty
// window makes it one with something to lose.
void TEncryptionForm::FEditorChange() {
    if (FFilling)
        return;
    FSaved = false;
    UpdateTitle();
}

QString TEncryptionForm::EditorText() const {
    return TextOf(FEditor);
}

void TEncryptionForm::SetEditorText(const QString& text) {
    FFilling = true;
    FEditor->setPlainText(text);
    FFilling = false;
}

std::string TEncryptionForm::TakeTextForLock(const std::string& password) {
    TSecretString text;
    text.Adopt(EditorText().toStdString());
    std::string armour = text.Empty() ? std::string() : EncryptMessageText(text.Text(), password);
    text.Wipe();
    // Overwritten before it is emptied, so that the document's old blocks do not keep the text; neither step is
    // an edit, and the undo history goes too.
    FFilling = true;
    FEditor->setPlainText(QString(FEditor->toPlainText().size(), QLatin1Char(' ')));
    FEditor->clear();
    FEditor->document()->clearUndoRedoStacks();
    FFilling = false;
    return armour;
}

void TEncryptionForm::RestoreTextAfterLock(const std::string& armour, const std::string& password) {
    if (armour.empty())
        return;
    const TSecretString text = ArmorDecrypt(armour, password);
    FFilling = true;
    FEditor->setPlainText(QString::fromStdString(text.Text()));
    FFilling = false;
}

void TEncryptionForm::ShowError(const std::string& captionText) {
    Dialogs().ShowMessage(
        this, {TMsgKind::Error, Tr("encryption.error.title"), QString::fromStdString(captionText), TMsgButtons::Ok});
}

TMsgAnswer TEncryptionForm::QuerySaveChanges() {
    if (EditorText().isEmpty() || FSaved)
        return TMsgAnswer::No;
    const TMsgAnswer answer = Dialogs().ShowMessage(this, {TMsgKind::Confirmation, Tr("encryption.save.title"),
                                                           Tr("encryption.save.message"), TMsgButtons::YesNoCancel});
    if (answer == TMsgAnswer::Yes)
        // A save that did not happen must not let the caller throw the text away.
        return SaveText(false) ? TMsgAnswer::Yes : TMsgAnswer::Cancel;
    return answer == TMsgAnswer::No ? TMsgAnswer::No : TMsgAnswer::Cancel;
}

void TEncryptionForm::ActionNewExecute() {
    if (QuerySaveChanges() == TMsgAnswer::Cancel)
        return;
    SetEditorText(QString());
    FSaved = false;
    FFileName.clear();
    FFileForm = {};
    UpdateTitle();
}

void TEncryptionForm::ActionOpenExecute() {
    if (QuerySaveChanges() == TMsgAnswer::Cancel)
        return;
    // No title of our own: the file dialogs carry the platform's standard "Open" and "Save As" titles.
    const QString path =
        Dialogs().OpenFileName(this, {QString(), QString::fromLatin1(OpenFilter), QString(), QString()});
    if (!path.isEmpty())
        LoadTextFromFile(path);
}

void TEncryptionForm::ActionSaveExecute() {
    SaveText(false);
}

void TEncryptionForm::ActionSaveAsExecute() {
    SaveText(true);
}

bool TEncryptionForm::SaveText(bool saveAs) {
    if (FSaved && !saveAs)
        return SaveTextToFile(FFileName);
    const QString chosen =
        Dialogs().SaveFileName(this, {QString(), QString::fromLatin1(SaveFilter), QStringLiteral("txt"), FFileName});
    if (chosen.isEmpty())
        return false;
    return SaveTextToFile(WithTxtExtension(chosen));
}

bool TEncryptionForm::SaveTextToFile(const QString& path) {
    try {
        // A plain text may be what the user wanted to keep secret: a new file is for its owner only.
        WriteFileAtomic(path.toStdString(), ApplyTextFileForm(EditorText().toStdString(), FFileForm),
                        TFileMode::OwnerOnly);
    } catch (const std::exception& error) {
        ShowError(TranslateFmt("encryption.error.save", {error.what()}));
        return false;
    }
    FSaved = true;
    FFileName = path;
    UpdateTitle();
    return true;
}

void TEncryptionForm::LoadTextFromFile(const QString& path) {
    std::string bytes;
    try {
        bytes = ReadWholeFile(path.toStdString());
    } catch (const std::exception& error) {
        ShowError(TranslateFmt("encryption.error.load", {error.what()}));
        return;
    }
    // Bytes that are not UTF-8 cannot be shown as they are: the user decides before they are changed.
    if (!IsValidUtf8(bytes)) {
        const TMsgAnswer answer =
            Dialogs().ShowMessage(this, {TMsgKind::Confirmation,
                                         {},
                                         Tr("encryption.notutf8.message", {QFileInfo(path).fileName().toStdString()}),
                                         TMsgButtons::YesNo});
        if (answer != TMsgAnswer::Yes)
            return;
    }
    FFileForm = TakeTextFileForm(bytes);
    SetEditorText(QString::fromStdString(bytes));
    FSaved = true;
    FFileName = path;
    UpdateTitle();
}

void TEncryptionForm::ActionEncryptExecute() {
    const QString text = EditorText();
    if (IsBlankText(text)) {
        Dialogs().ShowMessage(
            this, {TMsgKind::Warning, Tr("encryption.notext.title"), Tr("encryption.notext.encrypt"), TMsgButtons::Ok});
        return;
    }
    TSecretString password;
    if (!Dialogs().AskNewPassword(this, password))
        return;
    std::string armour;
    try {
        const TSecretString plaintext(text.toStdString());
        armour = EncryptMessageText(plaintext.Text(), password.Text());
    } catch (const std::exception& error) {
        ShowError(TranslateFmt("encryption.error.encrypt", {error.what()}));
        return;
    }
    SetEditorText(QString::fromStdString(armour));
    FSaved = false;
    UpdateTitle();
}

void TEncryptionForm::ActionDecryptExecute() {
    const QString text = EditorText();
    if (IsBlankText(text)) {
        Dialogs().ShowMessage(
            this, {TMsgKind::Warning, Tr("encryption.notext.title"), Tr("encryption.notext.decrypt"), TMsgButtons::Ok});
        return;
    }
    TSecretString password;
    if (!Dialogs().PromptPassword(this, password))
        return;
    TSecretString plain;
    try {
        plain = ArmorDecrypt(text.toStdString(), password.Text());
    } catch (const ELockleafCrypto&) {
        ShowError(Translate("encryption.error.wrongpassword"));
        return;
    } catch (const std::exception& error) {
        ShowError(TranslateFmt("encryption.error.decrypt", {error.what()}));
        return;
    }
    SetEditorText(QString::fromStdString(plain.Text()));
    FSaved = false;
    UpdateTitle();
}

void TEncryptionForm::ActionUndoExecute() {
    FEditor->undo();
}

void TEncryptionForm::ActionRedoExecute() {
    FEditor->redo();
}

void TEncryptionForm::ActionCutExecute() {
    FEditor->cut();
}

void TEncryptionForm::ActionCopyExecute() {
    FEditor->copy();
}

void TEncryptionForm::ActionPasteExecute() {
    FEditor->paste();
}

void TEncryptionForm::ActionExitExecute() {
    close();
}

// Any text that is not in a file is asked about, whether typed or the result of Decrypt or Encrypt: a decrypted
// text exists nowhere else in plain form.
void TEncryptionForm::closeEvent(QCloseEvent* event) {
    if (QuerySaveChanges() == TMsgAnswer::Cancel) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void ShowTextEncryptionWindow() {
    auto* window = new TEncryptionForm(nullptr);
    window->show();
}
