// Recovery copies: the keeper writes them while a stored document is modified; the window offers those left by
// windows that ended without saving when the document is opened again, and says when copies cannot be written.
#include "ui/umain.h"

#include "model/udatamodel.h"
#include "session/urecoverykeeper.h"
#include "settings/usettings.h"
#include "ui/utr.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStatusBar>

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
    // Shown until the next message: typing goes on, but the user should know a crash would now lose it.
    connect(FRecovery, &TRecoveryKeeper::Failed, this, [this](const QString& reason) {
        statusBar()->showMessage(Tr("status.recoveryfailed", {reason.toStdString()}));
    });
}

bool TMainForm::RecoveryCopyWritten() const {
    return !FSession->FileName().isEmpty() && !FRecovery->IsWriting() &&
           QFileInfo::exists(FRecovery->CopyOf(FSession->FileName()));
}

void TMainForm::OfferRecovery(const QString& path) {
    // Every window that held changes of this document left a copy of its own: each is asked about, the newest
    // first. The first restored becomes the tree; any later one is merged into it, so that no window's typing is
    // lost for another's.
    const QStringList copies = TRecoveryKeeper::CopiesToOffer(path);
    const std::string name = QFileInfo(path).fileName().toStdString();
    bool restored = false;
    for (qsizetype i = 0; i < copies.size(); ++i) {
        const QString& copy = copies[i];
        TChoiceQuestion question;
        question.Kind = TMsgKind::Confirmation;
        question.Title = Tr("dialog.recovery.title");
        question.Text =
            copies.size() == 1
                ? Tr("dialog.recovery.message", {name})
                : Tr("dialog.recovery.message.many",
                     {name, std::to_string(i + 1), std::to_string(copies.size()),
                      QFileInfo(copy).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString()});
        question.Buttons = {Tr("dialog.recovery.restore"), Tr("dialog.recovery.discard"), Tr("dialog.recovery.later")};
        question.DefaultButton = AnswerRestore;
        question.EscapeButton = AnswerLater;
        switch (Dialogs().AskChoice(this, question)) {
        case AnswerRestore: {
            std::unique_ptr<TEntryTreeNode> recovered;
            try {
                recovered = FRecovery->ReadCopy(copy);
            } catch (const std::exception& error) {
                Dialogs().ShowMessage(this,
                                      {TMsgKind::Error, {}, Tr("dialog.error.load", {error.what()}), TMsgButtons::Ok});
                FRecovery->Hold(copy);
                break;
            }
            if (!restored) {
                FSession->ReplaceTree(std::move(recovered), TFileState::Recovered);
            } else {
                TOtherVersion other;
                other.Root = std::move(recovered);
                other.Password.Assign(FSession->Model().Password().View());
                FSession->MergeIn(std::move(other), false);
            }
            restored = true;
            FRecovery->Restored(copy);
            break;
        }
        case AnswerDiscard:
            FRecovery->Discard(copy);
            break;
        default:
            // The user has not decided about the changes in the copy: this session neither replaces nor deletes it.
            FRecovery->Hold(copy);
            break;
        }
    }
}
