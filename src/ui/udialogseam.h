// Every modal question a window asks goes through this seam. The program uses the real dialogs
// (TRealDialogs); tests install a scripted implementation and check what was asked.
#pragma once

#include "crypto/usecrets.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

class QPrinter;
class QWidget;

enum class TMsgKind { Information, Warning, Error, Confirmation };
enum class TMsgButtons { Ok, YesNo, YesNoCancel };
enum class TMsgAnswer { Ok, Yes, No, Cancel };

// Text is what the box says. A one-text box leaves Title empty (the platform's standard caption for its kind
// is used); a two-text box passes the matching short ".title" text as Title, shown as the window caption.
struct TMessage {
    TMsgKind Kind = TMsgKind::Information;
    QString Title;
    QString Text;
    TMsgButtons Buttons = TMsgButtons::Ok;
};

struct TFileDialogRequest {
    QString Title;
    QString Filter; // Qt filter syntax, e.g. "KV-Lockleaf Files (*.lockleaf);;All Files (*)"
    QString DefaultSuffix;
    QString InitialName;
};

// What File > Export writes, and of which entries: the whole notebook or the selected entry with its subtree.
enum class TExportFormat { Html, Pdf, MarkdownFolder, Json };
struct TExportChoice {
    TExportFormat Format = TExportFormat::Html;
    bool SelectedOnly = false;
};

// What File > Import reads, and where the entries go: top level, or below the selected entry.
enum class TImportSource { TextFiles, MarkdownFolder, Json };
struct TImportChoice {
    TImportSource Source = TImportSource::TextFiles;
    bool BelowSelected = false;
};

// A question answered by one of a few named buttons (Merge / Overwrite / Save As / Cancel, Restore / Discard /
// Later ...). The answer is the index of the button pressed; Escape and closing the box answer EscapeButton.
struct TChoiceQuestion {
    TMsgKind Kind = TMsgKind::Confirmation;
    QString Title;
    QString Text;
    QStringList Buttons;
    int DefaultButton = 0; // Enter
    int EscapeButton = 0;
};

// What a password prompt is for. FileName (when not empty) is named in the prompt. Try, when set, is handed each
// password as it is entered: nothing back closes the prompt (the password did it, or failed in a way another
// password cannot mend); a text is shown in the prompt, which stays for another password or Cancel.
struct TPasswordRequest {
    QString FileName;
    std::function<std::optional<QString>(const TSecretString& password)> Try;
};

class TDialogSeam {
public:
    virtual ~TDialogSeam() = default;
    virtual TMsgAnswer ShowMessage(QWidget* owner, const TMessage& message) = 0;
    // The one-line input box; false when cancelled. Value holds the preset text on entry.
    virtual bool InputText(QWidget* owner, const QString& caption, const QString& prompt, QString& value) = 0;
    // ShowPasswordPrompt: false when cancelled (or nothing typed); with request.Try, true only once Try has
    // closed the prompt.
    virtual bool PromptPassword(QWidget* owner, TSecretString& password, const TPasswordRequest& request) = 0;
    bool PromptPassword(QWidget* owner, TSecretString& password) { return PromptPassword(owner, password, {}); }
    // ShowSetPasswordDialog: a new password typed twice; false when cancelled.
    virtual bool AskNewPassword(QWidget* owner, TSecretString& password) = 0;
    // Empty result: cancelled.
    virtual QString OpenFileName(QWidget* owner, const TFileDialogRequest& request) = 0;
    virtual QString SaveFileName(QWidget* owner, const TFileDialogRequest& request) = 0;
    // Several existing files; empty: cancelled.
    virtual QStringList OpenFileNames(QWidget* owner, const TFileDialogRequest& request) = 0;
    // An existing folder; empty: cancelled.
    virtual QString ExistingFolder(QWidget* owner, const QString& title) = 0;
    // The export and import questions; hasSelection offers the selected entry as a choice. False: cancelled.
    virtual bool AskExport(QWidget* owner, bool hasSelection, TExportChoice& choice) = 0;
    virtual bool AskImport(QWidget* owner, bool hasSelection, TImportChoice& choice) = 0;
    // The print dialog, which sets up printer; false: cancelled.
    virtual bool ChoosePrinter(QWidget* owner, QPrinter& printer) = 0;
    // A question with named buttons; the index of the button pressed.
    virtual int AskChoice(QWidget* owner, const TChoiceQuestion& question) = 0;
};

// The seam every window uses: the program installs the real dialogs (TRealDialogs) at start, tests install
// scripted ones; the caller keeps ownership. Asking before any is installed is a programming error (logic_error).
TDialogSeam& Dialogs();
// Returns the seam installed before, for the caller to put back.
TDialogSeam* SetDialogs(TDialogSeam* seam);
