// Recovery copies: written while a stored document is modified, offered when it is opened again after a
// crash, deleted after a save or a deliberate discard.
#include "ui/umain.h"

#include "model/udatamodel.h"
#include "model/urecovery.h"
#include "settings/usettings.h"
#include "tools/umodeltexts.h"
#include "ui/utr.h"

#include <QFileInfo>
#include <QTimer>

#include <exception>

namespace {

enum TRecoveryAnswer { AnswerRestore, AnswerDiscard, AnswerLater };
} // namespace

void TMainForm::CreateRecoveryTimer() {
    int seconds = DefaultRecoveryInterval;
    try {
        seconds = GetRecoveryInterval();
    } catch (const std::exception&) {
        // Settings that cannot be written were reported at start-up; the default serves.
    }
    FRecoveryTimer = new QTimer(this);
    FRecoveryTimer->setInterval(seconds * 1000);
    connect(FRecoveryTimer, &QTimer::timeout, this, &TMainForm::RecoveryTick);
    FRecoveryTimer->start();
}

void TMainForm::RecoveryTick() {
    // Without a file there is nothing to map the copy back to, without a password nothing to encrypt with.
    if (!FModified || FFileName.isEmpty() || FModel->Password.Empty() || FRecoveryHeld)
        return;
    try {
        (void)WriteRecoveryCopy(FFileName.toStdString(), *FModel, FRecoveryDigest);
    } catch (const std::exception&) {
        // A full or read-only state folder must not interrupt typing; the next tick tries again.
    }
}

void TMainForm::ForgetRecovery(const QString& path) {
    if (path.isEmpty() || (FRecoveryHeld && path == FFileName))
        return;
    DeleteRecoveryCopy(path.toStdString());
    FRecoveryDigest = {};
}

void TMainForm::OfferRecovery(const QString& path) {
    if (!HasNewerRecoveryCopy(path.toStdString()))
        return;
    TChoiceQuestion question;
    question.Kind = TMsgKind::Confirmation;
    question.Title = Tr("dialog.recovery.title");
    question.Text = Tr("dialog.recovery.message", {QFileInfo(path).fileName().toStdString()});
    question.Buttons = {Tr("dialog.recovery.restore"), Tr("dialog.recovery.discard"), Tr("dialog.recovery.later")};
    question.DefaultButton = AnswerRestore;
    question.EscapeButton = AnswerLater;
    switch (Dialogs().AskChoice(this, question)) {
    case AnswerRestore: {
        TDataModel recovered{CatalogueModelTexts()};
        recovered.SetPassword(FModel->Password.View());
        try {
            ReadRecoveryCopy(path.toStdString(), recovered);
        } catch (const std::exception& error) {
            Dialogs().ShowMessage(this,
                                  {TMsgKind::Error, {}, Tr("dialog.error.load", {error.what()}), TMsgButtons::Ok});
            return;
        }
        ReplaceTree(std::move(recovered.RootNode));
        FFileState = TFileState::Recovered;
        UpdateStatusBar();
        break;
    }
    case AnswerDiscard:
        ForgetRecovery(path);
        break;
    default:
        // The user has not decided about the changes in the copy: this session neither replaces nor deletes it.
        FRecoveryHeld = true;
        break;
    }
}
