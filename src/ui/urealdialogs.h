// The dialog seam as the user meets it: standard message boxes, the input box, file dialogs and the
// password forms.
#pragma once

#include "ui/udialogseam.h"

class TRealDialogs : public TDialogSeam {
public:
    TMsgAnswer ShowMessage(QWidget* owner, const TMessage& message) override;
    bool InputText(QWidget* owner, const QString& caption, const QString& prompt, QString& value) override;
    using TDialogSeam::PromptPassword;
    bool PromptPassword(QWidget* owner, TSecretString& password, const TPasswordRequest& request) override;
    bool AskNewPassword(QWidget* owner, TSecretString& password) override;
    QString OpenFileName(QWidget* owner, const TFileDialogRequest& request) override;
    QString SaveFileName(QWidget* owner, const TFileDialogRequest& request) override;
    QStringList OpenFileNames(QWidget* owner, const TFileDialogRequest& request) override;
    QString ExistingFolder(QWidget* owner, const QString& title) override;
    bool AskExport(QWidget* owner, bool hasSelection, TExportChoice& choice) override;
    bool AskImport(QWidget* owner, bool hasSelection, TImportChoice& choice) override;
    bool ChoosePrinter(QWidget* owner, QPrinter& printer) override;
    int AskChoice(QWidget* owner, const TChoiceQuestion& question) override;
};

// The caption a one-text box of this kind carries.
[[nodiscard]] QString StandardCaption(TMsgKind kind);
