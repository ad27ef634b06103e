// A window program for the crash test: opens the document named on the command line with the password given
// there, types into it, reports "ready" once its recovery copy is on the disk and runs until it is killed.
#include "model/urecovery.h"
#include "settings/umessages.h"
#include "ui/udialogseam.h"
#include "ui/umain.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>

#include "editor/usourceeditor.h"
#include "windowparts.h"

#include <cstdio>

namespace {
// Answers the password prompt; any other question would be a fault of the test.
class TPasswordOnlyDialogs : public TDialogSeam {
public:
    explicit TPasswordOnlyDialogs(std::string password) : Password(std::move(password)) {}
    TMsgAnswer ShowMessage(QWidget*, const TMessage& message) override {
        std::fprintf(stderr, "unexpected message: %s\n", message.Text.toUtf8().constData());
        return TMsgAnswer::Cancel;
    }
    bool InputText(QWidget*, const QString&, const QString&, QString&) override { return false; }
    bool PromptPassword(QWidget*, TSecretString& password, const TPasswordRequest& request) override {
        password.Assign(Password);
        return !request.Try || !request.Try(password);
    }
    bool AskNewPassword(QWidget*, TSecretString&) override { return false; }
    QString OpenFileName(QWidget*, const TFileDialogRequest&) override { return {}; }
    QString SaveFileName(QWidget*, const TFileDialogRequest&) override { return {}; }
    QStringList OpenFileNames(QWidget*, const TFileDialogRequest&) override { return {}; }
    QString ExistingFolder(QWidget*, const QString&) override { return {}; }
    bool AskExport(QWidget*, bool, TExportChoice&) override { return false; }
    bool AskImport(QWidget*, bool, TImportChoice&) override { return false; }
    bool ChoosePrinter(QWidget*, QPrinter&) override { return false; }
    int AskChoice(QWidget*, const TChoiceQuestion& question) override { return question.EscapeButton; }

private:
    std::string Password;
};
} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 4) {
        std::fputs("usage: recovery_crash_victim DOCUMENT PASSWORD TEXT\n", stderr);
        return 2;
    }
    SetLanguageDir(LOCKLEAF_SOURCE_DIR "/lang/");
    TPasswordOnlyDialogs dialogs(argv[2]);
    SetDialogs(&dialogs);
    TMainForm window({QString::fromLocal8Bit(argv[1])});
    window.show();
    Named<TSourceEditor>(window, "FEditor")->setCursorPosition(0, 0);
    QTest::keyClicks(Named<TSourceEditor>(window, "FEditor"), QString::fromUtf8(argv[3]));
    const std::string document = argv[1];
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (RecoveryCopiesOf(document).empty())
            return;
        poll.stop();
        std::puts("ready");
        std::fflush(stdout);
    });
    poll.start(50);
    return application.exec();
}
