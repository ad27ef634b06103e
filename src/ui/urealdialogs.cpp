/*
 * Implements the dialog seam with real Qt dialogs: each method builds a modal dialog, runs it with
 * exec and turns the outcome into the seam's own types. Three helpers map message kinds, button
 * sets and results to and from QMessageBox. The single-file open and save dialogs share one
 * helper. Password, export and import questions are handed on to their own forms, and the password
 * prompt is first made to name the file.
 */
#include "ui/urealdialogs.h"

#include "ui/uexchangedialog.h"
#include "ui/upassworddialog.h"
#include "ui/utr.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>

namespace {

// Error gets the critical icon and Confirmation the question mark; a value outside the enum gets
// no icon.
QMessageBox::Icon IconFor(TMsgKind kind) {
    switch (kind) {
    case TMsgKind::Information:
        return QMessageBox::Information;
    case TMsgKind::Warning:
        return QMessageBox::Warning;
    case TMsgKind::Error:
        return QMessageBox::Critical;
    case TMsgKind::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// An unknown button set falls back to a lone OK button, so such a box still has one button.
QMessageBox::StandardButtons ButtonsFor(TMsgButtons buttons) {
    switch (buttons) {
    case TMsgButtons::Ok:
        return QMessageBox::Ok;
    case TMsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case TMsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// Any result other than OK, Yes or No, such as Cancel, reads as Cancel.
TMsgAnswer AnswerFor(int result) {
    switch (result) {
    case QMessageBox::Ok:
        return TMsgAnswer::Ok;
    case QMessageBox::Yes:
        return TMsgAnswer::Yes;
    case QMessageBox::No:
        return TMsgAnswer::No;
    default:
        return TMsgAnswer::Cancel;
    }
}

// Open accepts only a file that exists, while save accepts any name. The filter string holds
// several filters joined by two semicolons, so "Text (*.txt);;All (*)" gives two entries. The
// initial name is both the folder the dialog starts in and the file it preselects. An empty result
// means the dialog was cancelled or nothing was chosen.
QString FileDialog(QWidget* owner, const TFileDialogRequest& request, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(owner, request.Title, request.InitialName);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!request.Filter.isEmpty())
        dialog.setNameFilters(request.Filter.split(QStringLiteral(";;")));
    if (!request.DefaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.DefaultSuffix);
    if (!request.InitialName.isEmpty())
        dialog.selectFile(request.InitialName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

// Translated in the TRealDialogs context, so the translations must be filed under that name; a
// kind outside the enum gets an empty caption.
QString StandardCaption(TMsgKind kind) {
    switch (kind) {
    case TMsgKind::Information:
        return QCoreApplication::translate("TRealDialogs", "Information");
    case TMsgKind::Warning:
        return QCoreApplication::translate("TRealDialogs", "Warning");
    case TMsgKind::Error:
        return QCoreApplication::translate("TRealDialogs", "Error");
    case TMsgKind::Confirmation:
        return QCoreApplication::translate("TRealDialogs", "Confirmation");
    }
    return {};
}

TMsgAnswer TRealDialogs::ShowMessage(QWidget* owner, const TMessage& message) {
    const QString caption = message.Title.isEmpty() ? StandardCaption(message.Kind) : message.Title;
    QMessageBox box(IconFor(message.Kind), caption, message.Text, ButtonsFor(message.Buttons), owner);
    // With plain text, a message holding angle brackets is shown as written and is never taken for
    // rich text.
    box.setTextFormat(Qt::PlainText);
    return AnswerFor(box.exec());
}

// value is both the text the box starts with and, only when OK is pressed, the text typed; on
// cancel it keeps what it held.
bool TRealDialogs::InputText(QWidget* owner, const QString& caption, const QString& prompt, QString& value) {
    bool ok = false;
    const QString text = QInputDialog::getText(owner, caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = text;
    return ok;
}

bool TRealDialogs::PromptPassword(QWidget* owner, TSecretString& password, const TPasswordRequest& request) {
    // The prompt names only the file's last part, so docs/notes.db gives notes.db; with no file
    // name a general prompt is used.
    const QString prompt = request.FileName.isEmpty()
                               ? Tr("password.decrypt.label")
                               : Tr("password.decrypt.file", {QFileInfo(request.FileName).fileName().toStdString()});
    return ShowPasswordPrompt(owner, Tr("password.decrypt.title"), prompt, password, request.Try);
}

bool TRealDialogs::AskNewPassword(QWidget* owner, TSecretString& password) {
    return ShowSetPasswordDialog(owner, Tr("password.encrypt.title"), password);
}

QString TRealDialogs::OpenFileName(QWidget* owner, const TFileDialogRequest& request) {
    return FileDialog(owner, request, QFileDialog::AcceptOpen);
}

QString TRealDialogs::SaveFileName(QWidget* owner, const TFileDialogRequest& request) {
    return FileDialog(owner, request, QFileDialog::AcceptSave);
}

QStringList TRealDialogs::OpenFileNames(QWidget* owner, const TFileDialogRequest& request) {
    QFileDialog dialog(owner, request.Title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (!request.Filter.isEmpty())
        dialog.setNameFilters(request.Filter.split(QStringLiteral(";;")));
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

QString TRealDialogs::ExistingFolder(QWidget* owner, const QString& title) {
    return QFileDialog::getExistingDirectory(owner, title);
}

bool TRealDialogs::AskExport(QWidget* owner, bool hasSelection, TExportChoice& choice) {
    return ShowExportDialog(owner, hasSelection, choice);
}

bool TRealDialogs::AskImport(QWidget* owner, bool hasSelection, TImportChoice& choice) {
    return ShowImportDialog(owner, hasSelection, choice);
}

bool TRealDialogs::ChoosePrinter(QWidget* owner, QPrinter& printer) {
    QPrintDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

int TRealDialogs::AskChoice(QWidget* owner, const TChoiceQuestion& question) {
    const QString caption = question.Title.isEmpty() ? StandardCaption(question.Kind) : question.Title;
    QMessageBox box(IconFor(question.Kind), caption, question.Text, QMessageBox::NoButton, owner);
    box.setTextFormat(Qt::PlainText);
    QList<QPushButton*> buttons;
    // Each caption becomes one button, in the order given, so a button's place in question.Buttons
    // is the index this returns.
    for (const QString& text : question.Buttons)
        buttons.append(box.addButton(text, QMessageBox::ActionRole));
    if (question.DefaultButton >= 0 && question.DefaultButton < buttons.size())
        box.setDefaultButton(buttons[question.DefaultButton]);
    if (question.EscapeButton >= 0 && question.EscapeButton < buttons.size())
        box.setEscapeButton(buttons[question.EscapeButton]);
    box.exec();
    // When the box closes without one of these buttons being pressed, indexOf gives -1 and the
    // escape index is returned as given, which may itself be -1 or out of range.
    const int pressed = static_cast<int>(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
    return pressed < 0 ? question.EscapeButton : pressed;
}
