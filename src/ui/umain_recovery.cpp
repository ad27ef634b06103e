// Recovery copies: the keeper writes them while a stored document is modified; the window offers one when the
// document is opened again after a crash.
#include "ui/umain.h"

#include "model/udatamodel.h"
#include "session/urecoverykeeper.h"
#include "settings/usettings.h"
#include "ui/utr.h"

#include <QFileInfo>

#include <exception>

namespace {

enum TRecoveryAnswer { AnswerRestore, AnswerDiscard, AnswerLater };
} // namespace

void TMainForm::CreateRecoveryKeeper() {
    int seconds = DefaultRecoveryInterval;
    try {
        seconds = GetRecoveryInterval();
    } catch (const std::exception&) {
        // Settings that cannot be written were reported at start-up; the default serves.
    }
    FRecovery = new TRecoveryKeeper(*FSession, seconds, this);
}

void TMainForm::OfferRecovery(const QString& path) {
    if (!TRecoveryKeeper::HasNewerCopy(path))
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
        std::unique_ptr<TEntryTreeNode> recovered;
        try {
            recovered = FRecovery->ReadCopy(path);
        } catch (const std::exception& error) {
            Dialogs().ShowMessage(this,
                                  {TMsgKind::Error, {}, Tr("dialog.error.load", {error.what()}), TMsgButtons::Ok});
            return;
        }
        FSession->ReplaceTree(std::move(recovered), TFileState::Recovered);
        break;
    }
    case AnswerDiscard:
        FRecovery->Forget(path);
        break;
    default:
        // The user has not decided about the changes in the copy: this session neither replaces nor deletes it.
        FRecovery->Hold();
        break;
    }
}
