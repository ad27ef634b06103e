// The text encryption window: a small modeless editor that encrypts and decrypts any text with a password
// and keeps it in plain text files. Any number can be open; each frees itself when closed.
#pragma once

#include "model/utextfileform.h"

#include "ui/udialogseam.h"

#include <QMainWindow>

#include <span>

class QAction;
class QContextMenuEvent;
class QMenu;
class QPlainTextEdit;
class QToolBar;
class TTextSpelling;
template <class TWindow> struct TActionRow;

class TEncryptionForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TEncryptionForm(QWidget* owner = nullptr);

    [[nodiscard]] bool Saved() const { return FSaved; }
    [[nodiscard]] const QString& FileName() const { return FFileName; }

    void ActionNewExecute();
    void ActionOpenExecute();
    void ActionSaveExecute();
    void ActionSaveAsExecute();
    void ActionUndoExecute();
    void ActionRedoExecute();
    void ActionCutExecute();
    void ActionCopyExecute();
    void ActionPasteExecute();
    void ActionEncryptExecute();
    void ActionDecryptExecute();
    void ActionExitExecute();

    // Locking the notebook: the text goes into an armour under password and the window shows nothing; unlocking
    // brings it back as it was, typed or saved. TakeTextForLock returns the armour (empty for an empty window).
    [[nodiscard]] std::string TakeTextForLock(const std::string& password);
    void RestoreTextAfterLock(const std::string& armour, const std::string& password);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The main window's View > Spelling may have changed meanwhile.
    void changeEvent(QEvent* event) override;
    // Text not saved in a file (typed, decrypted or encrypted) is not lost without asking.
    void closeEvent(QCloseEvent* event) override;

private:
    // Controls; each has its field's name as object name, by which tests find it.
    QToolBar* FToolBar = nullptr;
    QPlainTextEdit* FEditor = nullptr;
    TTextSpelling* FSpelling = nullptr;
    QMenu* MenuFile = nullptr;
    QMenu* MenuEdit = nullptr;
    QMenu* MenuEncryption = nullptr;
    QAction* ActionNew = nullptr;
    QAction* ActionOpen = nullptr;
    QAction* ActionSave = nullptr;
    QAction* ActionSaveAs = nullptr;
    QAction* ActionUndo = nullptr;
    QAction* ActionRedo = nullptr;
    QAction* ActionCut = nullptr;
    QAction* ActionCopy = nullptr;
    QAction* ActionPaste = nullptr;
    QAction* ActionEncrypt = nullptr;
    QAction* ActionDecrypt = nullptr;
    QAction* ActionExit = nullptr;
    bool FSaved = false;
    QString FFileName;
    bool FFilling = false;   // our own replacing of the text is not an edit
    TTextFileForm FFileForm; // of the file last opened, kept when it is saved again

    // Every action of the window, one row each: name, texts, shortcuts, icon, handler.
    static std::span<const TActionRow<TEncryptionForm>> ActionTable();
    void BuildActions();
    void BuildMenusAndToolBar();
    void ApplyTranslations();
    void UpdateTitle();
    void FEditorChange();
    // The editor's menu with the spelling suggestions on top.
    void ShowContextMenu(const QContextMenuEvent& event, bool inViewport);
    [[nodiscard]] QString EditorText() const;
    void SetEditorText(const QString& text);
    // Yes only when the text was saved, No when the user declined, Cancel when the caller must stop.
    TMsgAnswer QuerySaveChanges();
    bool SaveText(bool saveAs);
    bool SaveTextToFile(const QString& path);
    void LoadTextFromFile(const QString& path);
    void ShowError(const std::string& captionText);
};

// Opens a new, independent text encryption window without waiting for it.
void ShowTextEncryptionWindow();
