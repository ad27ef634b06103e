/*
 * Shows an exception's message in an untitled error box with one Ok button.
 */
#include "ui/uunexpectederror.h"

#include "ui/udialogseam.h"

void ShowUnexpectedError(QWidget* owner, const std::exception& error) {
    Dialogs().ShowMessage(owner, {TMsgKind::Error, QString(), QString::fromUtf8(error.what()), TMsgButtons::Ok});
}
